#!/usr/bin/env python3
# Writes the plugMain fuzzer's seeds into corpus/plugmain/, in the step
# encoding PlugMainFuzzer.cpp describes: an opcode byte, then a byte choosing
# the instance word, then the code's fields. Run it after changing that
# encoding; libFuzzer grows the corpus from these in build-fuzz/corpus/.
import os
import struct

def u32(v): return struct.pack('<I', v & 0xffffffff)
def word(v): return struct.pack('<Q', v)
REAL = bytes([1]); NONE = bytes([0])
# An instance word's selector: a number (0, a live handle, 224.. a released
# one), or bytes, such as anyword(v) for the word v itself.
def s(sel): return bytes([sel]) if isinstance(sel, int) else sel
def anyword(v): return bytes([0xF0]) + word(v)
STALE = 0xE0
def call(code, sel=0, inp=0): return bytes([code]) + s(sel) + word(inp)
def inst(flag=1, vp=(0,0,16,16)): return bytes([27, 0, flag]) + b''.join(u32(x) for x in vp)
def frame(sel=1, rec=1, count=1, arr=1, entries=(REAL,), fbo=0):
    b = bytes([17]) + s(sel) + bytes([rec, count, arr])
    for e in entries: b += e
    return b + u32(fbo)
def tex(w,h,hw,hh,kind,name=0):
    b = bytes([2]) + u32(w)+u32(h)+u32(hw)+u32(hh) + bytes([kind])
    if kind == 2: b += u32(name)
    return b
def release(isel=1, psel=0): return bytes([28]) + s(isel) + s(psel)
def settime(sel=1, flag=1, t=1.5): return bytes([31]) + s(sel) + bytes([flag]) + struct.pack('<d', t)
def variant(i): return bytes([25, i])
def glerror(kind=1): return bytes([24, kind])
seeds = {
 'host-start': call(0) + call(10, 0, 4) + call(13) + call(1) + call(4),
 'instance-frames-release': call(1) + inst() + frame() + frame() + settime() + release(),
 'variants-each-once': b''.join(variant(i) + inst(0, (0,0,0,0)) for i in range(7)) + variant(0) + inst() + frame() + release(),
 'queued-errors': call(1) + glerror(1) + inst() + glerror(0) + frame() + release(),
 'every-code-on-zero': b''.join(call(c, 0, 0) for c in range(21)) + bytes([21,0]) + word(0) + bytes([22,0]) + word(0xffffffffffffffff),
 'release-by-input-word': inst() + inst() + release(0, 1) + release(0, 0) + release(1, 0),
 'set-parameter-text': inst() + bytes([30, 1, 1, 1]) + struct.pack('<H', 5) + b'hello' + u32(0) + bytes([30, 1, 1, 0, 0, 0]) + u32(7) + u32(0x3f800000) + release(),
 'odd-frame-records': inst() + frame(count=0) + frame(count=2, entries=(REAL, REAL)) + frame(arr=0) + frame(entries=(NONE,))
     + frame(entries=(tex(640,480,0,512,1),)) + frame(entries=(tex(640,480,1024,512,2,77777),)) + frame(entries=(tex(0xffffffff,1,1,0xffffffff,0),)) + frame(rec=0) + frame(sel=0) + release(),
 'deinitialise-with-live-instances': call(1) + inst() + inst() + call(2) + frame(sel=2) + call(2) + release(2) + release(1),
 'stale-and-invented-words': inst() + inst() + release(1) + frame(sel=STALE) + settime(sel=STALE) + call(16, STALE)
     + release(STALE) + release(0, STALE) + frame(sel=anyword(0x1000)) + call(16, anyword(0xdeadbeef0000)) + call(9, anyword(1))
     + settime(sel=anyword(0xffffffffffffffff)) + release(anyword(0x5555555500000008)) + frame() + release(),
 'out-of-range-numbers': inst() + call(7, 1, 0xffffffff) + call(9, 1, 1<<40) + call(16, 1, 0) + call(5, 0, 0xffffffff) + call(6, 0, 1<<63) + call(15, 1, 3) + call(10, 0, 0x100000004) + bytes([23]) + u32(0x80000000) + bytes([0]) + word(0) + release(),
}
here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "plugmain")
for name, data in seeds.items():
    with open(os.path.join(here, name), "wb") as seed:
        seed.write(data)
    print(name, len(data), "bytes")
