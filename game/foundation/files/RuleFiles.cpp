/*
 * Looks up rule files by exact, case-sensitive comparison, so callers must pass lower-case names.
 */
#include "game/foundation/files/RuleFiles.h"

#include <cstring>

int RuleFileClassOf(const char* lowerName) {
    for (const RuleFileClass& rule : kRuleFileClasses) {
        if (std::strcmp(rule.name, lowerName) == 0)
            return rule.ruleClass;
    }
    return 0;
}
