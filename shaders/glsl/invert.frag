// Inverts the colours and keeps the alpha.
#version 120
uniform sampler2D inputTexture;

void main()
{
    vec4 colour = texture2D(inputTexture, gl_TexCoord[0].st);
    gl_FragColor = vec4(1.0 - colour.rgb, colour.a);
}
