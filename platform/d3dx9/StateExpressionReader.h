// Reads the expression on the right of a state assignment: sums of products
// of signed terms, each a number, a parameter's value, a named value of the
// state or a bracketed expression.
#pragma once

#include "platform/d3dx9/EffectParser.h"
#include "platform/d3dx9/EffectTokenReader.h"

namespace plat::d3dx9 {

class StateExpressionReader {
public:
    StateExpressionReader(EffectTokenReader& in, const StateAssignment& assignment,
                          const std::vector<EffectVariable>& parameters)
        : in_(in), assignment_(assignment), parameters_(parameters) {}

    // Whether the value up to its ';' names a numeric parameter.
    bool MentionsParameter() const;
    // The expression's steps; a malformed one fails the reader.
    StateExpression Read();

private:
    const EffectVariable* ParameterNamed(std::string_view name) const;
    void Sum(StateExpression& out, int depth);
    void Product(StateExpression& out, int depth);
    void Signed(StateExpression& out, int depth);
    void Term(StateExpression& out);
    UINT ParameterWord(const EffectVariable& p, const EffectToken& at);

    EffectTokenReader& in_;
    const StateAssignment& assignment_;
    const std::vector<EffectVariable>& parameters_;
};

} // namespace plat::d3dx9
