// The input as it is: the smallest shader a ShadeWeaverGL plugin can run.
#version 120
uniform sampler2D inputTexture;  // never set: samplers start on unit 0

void main()
{
    gl_FragColor = texture2D(inputTexture, gl_TexCoord[0].st);
}
