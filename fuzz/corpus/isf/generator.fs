/*{
    "DESCRIPTION": "Plasma: moving colour waves around a centre, drawn without an input",
    "CREDIT": "ShadeWeaverGL example pack",
    "ISFVSN": "2",
    "CATEGORIES": ["Generator"],
    "INPUTS": [
        {"NAME": "centre", "LABEL": "Centre", "TYPE": "point2D", "DEFAULT": [0.5, 0.5], "MIN": [0, 0], "MAX": [1, 1]},
        {"NAME": "scale", "LABEL": "Scale", "TYPE": "float", "DEFAULT": 8.0, "MIN": 1.0, "MAX": 32.0},
        {"NAME": "speed", "LABEL": "Speed", "TYPE": "float", "DEFAULT": 1.0, "MIN": 0.0, "MAX": 4.0},
        {"NAME": "colourA", "LABEL": "Colour A", "TYPE": "color", "DEFAULT": [0.1, 0.2, 0.9, 1.0]},
        {"NAME": "colourB", "LABEL": "Colour B", "TYPE": "color", "DEFAULT": [1.0, 0.4, 0.1, 1.0]}
    ]
}*/

void main()
{
    // Square waves across the picture, whatever its shape.
    vec2 place = (isf_FragNormCoord - centre) * vec2(RENDERSIZE.x / RENDERSIZE.y, 1.0) * scale;
    float t = TIME * speed;
    float wave = sin(place.x + t) + sin(place.y * 0.8 - t * 1.3) + sin(length(place) * 1.5 - t * 2.0);
    gl_FragColor = mix(colourA, colourB, 0.5 + 0.5 * sin(wave * 1.2));
}
