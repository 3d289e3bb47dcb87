"""Java's comments, text blocks and string and character literals, found as a lexer meets them,
for the scripts that look for doc comments in Java files without taking "/**" inside a string or
a comment for one."""
import os
import re

# Leftmost first, as a lexer meets them: a region can only begin where none is open.
TOKENS = re.compile(
    rb'/\*.*?(?:\*/|\Z)'                      # block comment, to the end if unterminated
    rb'|//[^\r\n]*'                           # line comment
    rb'|"""(?:\\.|[^\\])*?(?:"""|\Z)'         # text block
    rb'|"(?:\\[^\r\n]|[^"\\\r\n])*"?'         # string literal, to the line end if unterminated
    rb"|'(?:\\[^\r\n]|[^'\\\r\n])*'?",        # character literal, likewise
    re.S)


def is_doc(token):
    """A doc comment begins with "/**" and is not the empty comment "/**/"."""
    return token.startswith(b'/**') and token != b'/**/'


def java_files(folder):
    """The names of the Java files under folder, in name order."""
    found = []
    for root, _, names in os.walk(folder):
        found.extend(os.path.join(root, name) for name in names if name.endswith('.java'))
    return sorted(found)
