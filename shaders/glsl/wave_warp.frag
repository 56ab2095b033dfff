// A travelling wave: each row and column is pushed sideways by a sine of
// its place and of the time, so the picture ripples.
#version 130
uniform sampler2D inputTexture;
uniform float TIME;       // seconds, set by the plugin
uniform float amplitude;  // of the push, as a share of the image (plugin.parameter)
uniform float waves;      // across the image (plugin.parameter)
uniform float speed;      // waves a second (plugin.parameter)
in vec2 vPlace;

void main()
{
    vec2 imageEnd = gl_TexCoord[0].st / vPlace;
    vec2 halfTexel = 0.5 / vec2(textureSize(inputTexture, 0));
    vec2 phase = 6.2831853 * (waves * vPlace.yx - speed * TIME);
    vec2 place = vPlace + amplitude * vec2(sin(phase.x), sin(phase.y));
    vec2 inside = clamp(place * imageEnd, halfTexel, imageEnd - halfTexel);
    gl_FragColor = texture(inputTexture, inside);
}
