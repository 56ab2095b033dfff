# Sums one callgrind dump of bench/OverheadBench.cpp by the object that the
# instructions ran in, and prints one line:
#
#     <benchmark> <iterations> <own instructions per call> <all instructions per call>
#
# "Own" are the instructions executed inside the plugin's library files, the
# objects whose path matches the regular expression -v own=REGEX: our
# framework and plugin code, but not OpenGL, GLEW, libc or libstdc++, which
# it calls. "All" is every instruction collected, OpenGL's included.
#
#     awk -v own='/plugins/[^/]*\\.so$' -f own_instructions.awk callgrind.out.1

# A file or object reference: "(id) name" defines a compressed name, "(id)"
# uses it again.
function objectName(pReference,    id, name) {
    if (match(pReference, /^\([0-9]+\)/)) {
        id = substr(pReference, 2, RLENGTH - 2)
        name = substr(pReference, RLENGTH + 2)
        if (name != "") names[id] = name
        return names[id]
    }
    return pReference
}

/^desc: Trigger: Client Request: / {
    label = substr($0, length("desc: Trigger: Client Request: ") + 1)
    next
}
/^ob=/ { object = objectName(substr($0, 4)); next }
/^cob=/ { objectName(substr($0, 5)); next }
# The cost line after a call is the callee's inclusive cost, not the caller's.
/^calls=/ { skipNext = 1; next }
/^[0-9+*-]/ {
    if (skipNext) { skipNext = 0; next }
    if (object ~ own) ownCost += $2
    next
}
/^totals:/ { total = $2 }

END {
    if (own == "" || label == "") { print "own_instructions.awk: give -v own=REGEX and a dump made by a client request" > "/dev/stderr"; exit 1 }
    split(label, words, " iterations=")
    iterations = words[2] + 0
    if (iterations <= 0) { print "own_instructions.awk: no iteration count in '" label "'" > "/dev/stderr"; exit 1 }
    printf "%s %d %.1f %.1f\n", words[1], iterations, ownCost / iterations, total / iterations
}
