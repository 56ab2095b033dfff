#!/usr/bin/env python3
# Writes the pipe fuzzer's seeds into corpus/pipe/: requests as the plugin
# sends them to the shader check's helper (ShaderCheckRequest::send in
# src/shader_plugin/ShaderCheckRequest.cpp, field by field, in the layout
# of src/shader_check/include/shader_check/Protocol.h on x86-64:
# little-endian, no padding), of the example pack's own shaders, and the
# faults a reader must survive. Run it after changing that layout;
# libFuzzer grows the corpus from these in build-fuzz/corpus/.
import os
import struct

MAGIC = 0x4B435753  # "SWCK"
COMPILE, LINK, DRAW = 0, 1, 2
VERTEX, FRAGMENT, GEOMETRY = 0x8B31, 0x8B30, 0x8DD9
LIMIT = 16 * 1024   # the smaller of PipeFuzzer.cpp's kLimits[]
SHADER_HEADER = 16

root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
def pack_shader(name):
    with open(os.path.join(root, "shaders", "glsl", name), "rb") as source:
        return source.read()

def header(count, stage, magic=MAGIC): return struct.pack('<III', magic, count, stage)
def shader(kind, text, length=None, reserved=0):
    return struct.pack('<IIQ', kind, reserved, len(text) if length is None else length) + text
def request(stage, shaders): return header(len(shaders), stage) + b''.join(shader(k, t) for k, t in shaders)

invert = [(VERTEX, pack_shader("image_quad.vert")), (FRAGMENT, pack_shader("invert.frag"))]
mirror = [(GEOMETRY, pack_shader("mirror.geom")), (VERTEX, pack_shader("mirror.vert")),
          (FRAGMENT, pack_shader("passthrough.frag"))]
# What fits the limit exactly: one shader's header and its text.
at_limit = b'x' * (LIMIT - SHADER_HEADER)
seeds = {
 'build-then-draw': request(LINK, invert) + request(DRAW, invert),
 'compile-only': request(COMPILE, invert),
 'geometry-set': request(LINK, mirror),
 'empty-set': request(LINK, []) + request(DRAW, []),
 'text-with-a-zero-byte': request(COMPILE, [(FRAGMENT, b'void main() {}\0 trailing')]),
 'text-at-the-limit': request(COMPILE, [(FRAGMENT, at_limit)]),
 'text-one-over-the-limit': request(COMPILE, [(FRAGMENT, at_limit + b'x')]),
 'count-over-the-limit': header(LIMIT // SHADER_HEADER + 1, LINK) + shader(FRAGMENT, b'void main() {}'),
 'count-of-every-bit': header(0xFFFFFFFF, DRAW),
 'length-of-every-bit': header(1, COMPILE) + shader(FRAGMENT, b'void main() {}', length=0xFFFFFFFFFFFFFFFF),
 # 64 MiB declared, a few bytes sent: a pipe closed in the middle.
 'text-cut-short': header(1, COMPILE) + shader(FRAGMENT, b'void main()', length=64 << 20),
 # The shaders' vector grows with every header, then a text is cut short.
 'many-empty-shaders-then-one-cut-short': header(300, COMPILE) + b''.join(shader(FRAGMENT, b'') for _ in range(299))
     + shader(FRAGMENT, b'void', length=224 << 20),
 'header-cut-short': request(LINK, invert)[:20],
 'wrong-magic': header(1, COMPILE, magic=0x4B435754) + shader(FRAGMENT, b'void main() {}'),
 'stage-past-draw': request(DRAW + 1, invert),
 'reserved-word-set': header(1, COMPILE) + shader(FRAGMENT, b'void main() {}', reserved=0xFFFFFFFF),
}
here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "pipe")
os.makedirs(here, exist_ok=True)
for name, data in seeds.items():
    with open(os.path.join(here, name), "wb") as seed:
        seed.write(data)
    print(name, len(data), "bytes")
