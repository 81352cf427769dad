// Variable references in interface texts ("<VAR=" name ">", "<NVAR=" name
// ">") and the lines a text widget shows for its source key.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

class VariableStore;

// A text stops expanding after this many references or once its output
// reaches this size (a value naming itself would never end); the rest
// stays as written and the cut is logged.
inline constexpr int kMaxMarkupReferences = 64;
inline constexpr size_t kMaxMarkupOutput = 64 * 1024;
// The markup that embeds a variable's text and its number.
inline const std::string kVarTag = "<VAR=";
inline const std::string kNvarTag = "<NVAR=";

// The references one text may still expand; the first cut is logged.
class ReferenceBudget {
public:
    explicit ReferenceBudget(const std::string& text) : text_(text) {}
    // False (logged once) once the references or the output are used up.
    bool Spend(size_t outputSize);

private:
    const std::string& text_;
    int left_ = kMaxMarkupReferences;
    bool logged_ = false;
};

// Takes the reference whose tag starts at `at` off `work`, leaving what
// followed its ">"; returns its name (the whole rest when no ">" closes it).
std::string TakeMarkupReference(std::string& work, size_t at, size_t tagSize);

// "<VAR=" references first (values read with the computed names, their own
// references expanded in turn), then "<NVAR=" references (memory only, an
// unknown name gives itself).
std::string ExpandVarMarkup(const std::string& text, VariableStore& store);
// Cuts the text at every "\" and appends one expanded line per part: its
// first "<NVAR=" reference, then every "<VAR=" reference.
void ExpandMarkupLines(const std::string& text, VariableStore& store,
                       std::vector<std::string>& lines);
// Replaces the lines with those of the source key; the first line on entry,
// when there is one, is the key's extra argument (a file name or "courmsg").
void ResolveScreenText(const std::string& key, std::vector<std::string>& lines,
                       VariableStore& store);
