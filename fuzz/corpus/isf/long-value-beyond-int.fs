/*{"INPUTS": [{"NAME": "m", "TYPE": "long", "VALUES": [1, 1.11111e+110]}]}*/
void main() {}
