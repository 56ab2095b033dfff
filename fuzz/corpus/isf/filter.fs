/*{
    "DESCRIPTION": "Posterize: a few levels per channel, tinted",
    "CREDIT": "ShadeWeaverGL example pack",
    "ISFVSN": "2",
    "CATEGORIES": ["Color Effect"],
    "INPUTS": [
        {"NAME": "inputImage", "TYPE": "image"},
        {"NAME": "levels", "LABEL": "Levels", "TYPE": "long", "DEFAULT": 4,
         "VALUES": [2, 3, 4, 6, 8], "LABELS": ["two", "three", "four", "six", "eight"]},
        {"NAME": "tint", "LABEL": "Tint", "TYPE": "color", "DEFAULT": [1.0, 0.85, 0.6, 1.0]},
        {"NAME": "mixAmount", "LABEL": "Amount", "TYPE": "float", "DEFAULT": 1.0, "MIN": 0.0, "MAX": 1.0}
    ]
}*/

void main()
{
    vec4 source = IMG_THIS_PIXEL(inputImage);
    float steps = float(levels - 1);
    vec3 banded = floor(source.rgb * steps + 0.5) / steps;
    // Darker bands take more of the tint, as a print's ink does.
    float light = dot(banded, vec3(0.299, 0.587, 0.114));
    vec3 tinted = banded * mix(tint.rgb, vec3(1.0), light);
    gl_FragColor = vec4(mix(source.rgb, tinted, mixAmount), source.a);
}
