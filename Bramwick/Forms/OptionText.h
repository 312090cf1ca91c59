#pragma once
// Which of a list question's options a text stands for. The forms' lists store a code and show a
// label; records hold what people write.
#include <optional>
#include <string>
#include <vector>

#include "EngineClient/BWRecords.h"
#include "Forms/FillRow.h"

// The option a record text stands for: an option's value as it is; else the option whose label it
// is, letter case and accents aside ("china" for "China"); else the option whose label names it in
// brackets ("China" for "CHN (China)"); else "<short code> <label>" ("M Male"). None: the text is
// none of the choices.
std::optional<std::string> optionValueForText(const std::vector<BWFieldOption> &options, const std::string &text);

// The note the fill screen shows on a list row whose value is none of the form's choices (the
// forms' lists also take typed text, so such a value is kept); empty otherwise.
std::string choiceNote(const FillRow &row);
