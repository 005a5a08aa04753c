// AutomationText.h - the texts of the automation protocol (standin/README.md):
// how a text is quoted in a line, and read back. The stand-in's socket and
// the test's client share them.
#pragma once

#include <string>
#include <string_view>

/// A text in double quotes, with \" \\ \r \n \t, and \xHH for other control
/// characters and bytes above 0x7E.
std::string AutomationQuote(std::string_view text);
/// Reads the quoted text that begins at line[*at] (the opening quote) into
/// *text; *at then stands after the closing quote. False for a quote left
/// open or a bad escape. Escapes other than the ones above stand for the
/// character itself.
bool AutomationReadQuoted(std::string_view line, size_t *at, std::string *text);
