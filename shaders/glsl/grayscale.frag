// Luma with the Rec. 709 weights.
#version 120
uniform sampler2D inputTexture;

void main()
{
    vec4 colour = texture2D(inputTexture, gl_TexCoord[0].st);
    float luma = dot(colour.rgb, vec3(0.2126, 0.7152, 0.0722));
    gl_FragColor = vec4(vec3(luma), colour.a);
}
