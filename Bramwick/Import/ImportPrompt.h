#pragma once
// The prompt the JSON import copies to the clipboard: it tells ChatGPT to turn a client's raw
// information into the import JSON, with the template of that JSON.
#include <string_view>

// UTF-8; 74 lines, the last one without a line break.
std::string_view importPrompt();
