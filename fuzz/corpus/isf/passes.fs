/*{"INPUTS": [{"NAME": "inputImage", "TYPE": "image"}, {"NAME": "d", "TYPE": "long", "VALUES": [1, 2]}],
 "PASSES": [{"TARGET": "a", "WIDTH": "max(floor($WIDTH / $d), 1) ^ 1", "HEIGHT": "-(-$HEIGHT) * pow(2, -1)"},
 {"TARGET": "b", "PERSISTENT": true, "FLOAT": true, "WIDTH": "round(sqrt($WIDTH * $HEIGHT))"}, {}]}*/
void main() { gl_FragColor = IMG_THIS_PIXEL(a) + IMG_NORM_PIXEL(b, isf_FragNormCoord); }
