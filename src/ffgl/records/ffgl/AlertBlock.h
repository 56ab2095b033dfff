// The text form of an alert, which the plugin's platform layer writes
// (src/platform/StderrAlert.cpp) and headless hosts read back from the
// plugin's standard error (host/lib/ffglhost/AlertCapture.cpp). It sits
// with the records because it crosses between plugin and host as they do,
// and both sides may see them and nothing else of each other:
//
//     ==== alert: <caption> ====\n<text>\n==== end alert ====\n
//
// Caption and text go in as they are, with no escaping: a reader finds the
// end by its line, not by parsing the text.
#pragma once

namespace ffgl::alert_block {

// With this variable set to kToStandardError in its environment, a plugin
// writes each alert as a block instead of showing it.
inline constexpr char kVariable[] = "SHADEWEAVERGL_ALERTS";
inline constexpr char kToStandardError[] = "stderr";

// A block starts a line with kHeadStart, the caption and kHeadEnd; the text
// follows and kEndLine closes it.
inline constexpr char kHeadStart[] = "==== alert: ";
inline constexpr char kHeadEnd[] = " ====\n";
inline constexpr char kEndLine[] = "\n==== end alert ====\n";

}  // namespace ffgl::alert_block
