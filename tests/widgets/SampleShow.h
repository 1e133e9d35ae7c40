#pragma once

#include <QString>

class MainFrame;

// The show the page screenshots are taken over, made in the running console
// and written by it: eight channels patched from the fixture library (six
// generic dimmers and two 16-bit dimmers) and three moving heads of the
// console's own custom library (channels 9 and 10: "Sample" "Moving Head
// (9ch)", intensity, 16-bit pan and tilt, RGBW; channel 11: "Sample" "Beam
// Head (12ch)", the same nine slots plus "Gobo", "Prism" and "Zoom"); on
// page 1 a cue list of three cues, a chase of four steps and a single look;
// in the live scene an intensity animation over the six dimmers and an
// ellipse shape on the first two heads; each head a colour of its own, and
// seven recent colours on the colour picker page;
// three remote triggers (UDP Play Memory, Cue Change, OSC Play Memory). The console then loads
// the file it wrote. Empty string on success, otherwise why it failed.
namespace SampleShow
{
QString Make(MainFrame* console, const QString& path);
}
