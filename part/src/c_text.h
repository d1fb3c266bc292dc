// Text from the forms and the typed paths written into generated C. A
// form's first row and a path may hold any byte; written this way they
// can neither end a string literal or a comment early, nor splice lines,
// nor form a trigraph, nor put a '?' into the output (the merge takes '?'
// for its marker).
#pragma once

#include <string>
#include <string_view>

namespace part {

// For the inside of a string literal: '\' doubled, '"' escaped, '?' and
// every byte outside the printable ASCII range as a three-digit octal
// escape ("\077").
std::string c_string_text(std::string_view bytes);

// For the text of a // comment: printable characters as they are, '?' and
// bytes outside the printable range as three-digit octal escapes, and a
// '\' at the end of the text (it would continue the comment into the next
// line) as "\134".
std::string c_comment_text(std::string_view bytes);

}  // namespace part
