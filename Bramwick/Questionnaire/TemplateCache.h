#pragma once
// The process-wide template cache: template identifier -> loaded QTemplate. It starts empty and
// only grows; a template that failed to load is not entered, so the next call tries again.
// Safe to call from any thread.
#include <optional>
#include <string>
#include <vector>

#include "Questionnaire/QTemplate.h"

// The template from the cache, else from the resource "questionnaires/<templateId>.json", else
// from "<templateId>.json" at the top of the resources. None when no file is found, it cannot be
// read or does not decode, or the identifier is not a plain file name (empty, or holding a path
// separator or a NUL).
std::optional<QTemplate> loadTemplate(const std::string &templateId);

// The identifiers of the templates in the resource folder "questionnaires" (their file names
// without ".json"), in name order.
std::vector<std::string> shippedTemplateIds();
