// The classic sepia tone matrix.
#version 120
uniform sampler2D inputTexture;

void main()
{
    vec4 colour = texture2D(inputTexture, gl_TexCoord[0].st);
    vec3 sepia = vec3(dot(colour.rgb, vec3(0.393, 0.769, 0.189)),
                      dot(colour.rgb, vec3(0.349, 0.686, 0.168)),
                      dot(colour.rgb, vec3(0.272, 0.534, 0.131)));
    gl_FragColor = vec4(min(sepia, 1.0), colour.a);
}
