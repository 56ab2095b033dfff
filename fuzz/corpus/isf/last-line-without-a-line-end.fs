/*{"INPUTS": [{"NAME": "inputImage", "TYPE": "image"}, {"NAME": "p", "TYPE": "point2D"}]}*/
#verseon inted",
    "CR :EDI