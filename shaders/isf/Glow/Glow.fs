/*{
    "DESCRIPTION": "Glow: the bright parts blurred at half size in two passes, then added back",
    "CREDIT": "ShadeWeaverGL example pack",
    "ISFVSN": "2",
    "CATEGORIES": ["Glow", "Blur"],
    "INPUTS": [
        {"NAME": "inputImage", "TYPE": "image"},
        {"NAME": "threshold", "LABEL": "Threshold", "TYPE": "float", "DEFAULT": 0.55, "MIN": 0.0, "MAX": 1.0},
        {"NAME": "radius", "LABEL": "Radius", "TYPE": "float", "DEFAULT": 3.0, "MIN": 0.5, "MAX": 10.0},
        {"NAME": "amount", "LABEL": "Amount", "TYPE": "float", "DEFAULT": 1.5, "MIN": 0.0, "MAX": 4.0}
    ],
    "PASSES": [
        {"TARGET": "across", "WIDTH": "floor($WIDTH / 2)", "HEIGHT": "floor($HEIGHT / 2)"},
        {"TARGET": "glow", "WIDTH": "floor($WIDTH / 2)", "HEIGHT": "floor($HEIGHT / 2)"},
        {}
    ]
}*/

// Nine taps of a Gaussian, the middle one first.
const float weights[5] = float[5](0.2270, 0.1946, 0.1216, 0.0541, 0.0162);

vec3 bright(vec2 place)
{
    vec3 colour = IMG_NORM_PIXEL(inputImage, place).rgb;
    float light = dot(colour, vec3(0.299, 0.587, 0.114));
    return colour * smoothstep(threshold, min(threshold + 0.2, 1.0), light);
}

void main()
{
    // Each pass draws at its own size: a step of one of its pixels, times
    // the radius.
    vec2 step = radius / RENDERSIZE;
    vec2 place = isf_FragNormCoord;
    if (PASSINDEX == 0) {
        vec3 sum = bright(place) * weights[0];
        for (int i = 1; i < 5; ++i) {
            vec2 offset = vec2(step.x * float(i), 0.0);
            sum += (bright(place + offset) + bright(place - offset)) * weights[i];
        }
        gl_FragColor = vec4(sum, 1.0);
    } else if (PASSINDEX == 1) {
        vec3 sum = IMG_NORM_PIXEL(across, place).rgb * weights[0];
        for (int i = 1; i < 5; ++i) {
            vec2 offset = vec2(0.0, step.y * float(i));
            sum += (IMG_NORM_PIXEL(across, place + offset).rgb + IMG_NORM_PIXEL(across, place - offset).rgb) * weights[i];
        }
        gl_FragColor = vec4(sum, 1.0);
    } else {
        vec4 source = IMG_THIS_PIXEL(inputImage);
        gl_FragColor = vec4(source.rgb + IMG_NORM_PIXEL(glow, place).rgb * amount, source.a);
    }
}
