/*
 * Checks the conditions that interface rows are shown or enabled by, in two stages. ParseCondition
 * turns the text into a record of up to two operators, three operands and the literal numbers
 * among them, and EvaluateCondition weighs that record against the variable store. The record also
 * keeps the numbers found by the last evaluation, so it changes with use. A variable missing from
 * the store is looked up in the settings and then stays in the store.
 */
#include "game/screens/UiCondition.h"
#include "tests/game/screens/ScreensFixture.h"

namespace {

using UiConditionTest = ScreensTest;

// $digits holds "1" but counts as 0 beside a number variable, so "#one == $digits" fails and "#one
// > $digits" holds. Text compares with case and in sort order: "yes" comes after "ye" and before
// "yesterday". A condition without an operator, or with "%", does not hold.
TEST_F(UiConditionTest, EvaluatesAgainstTheStore) {
    store.SetNumberLocal("#one", 1);
    store.SetNumberLocal("#three", 3);
    store.SetNumberLocal("#sixty", 60);
    store.SetLocal("$answer", "yes");
    store.SetLocal("$digits", "1");
    const struct {
        const char* text;
        bool holds;
    } cases[] = {
        {"#one == 1", true},
        {"#mouseover == 1", false},
        {"#one==1", true},
        // A single "=" swallows the "1", leaving "12" to compare with.
        {"#three=112", false},
        {"#three=13", true},
        {"#three != 3", false},
        {"#three > 2", true},
        {"#three >= 4", false},
        {"#three < 4", true},
        {"#three", false},
        {"plain", false},
        {"0 <= #three <= 5", true},
        {"4 <= #three <= 5", false},
        {"0 <= #sixty <= 5", false},
        // A third operator replaces the second; with three operators the
        // last operand keeps the number 0.
        {"0 <= #sixty <= 5 > 9", true},
        {"#one == $digits", false},
        {"$digits == #one", false},
        {"#one > $digits", true},
        {"$answer == yes", true},
        {"Yes == $answer", false},
        {"$answer != Yes", true},
        {"$answer < yesterday", true},
        {"$answer > ye", true},
        {"#one % 1", false},
        {"#one %= 1", false},
    };
    for (const auto& c : cases) {
        auto condition = ParseCondition(c.text);
        // ASSERT leaves the test here, so a null record cannot reach the evaluation, where it
        // would count as true.
        ASSERT_NE(condition, nullptr) << c.text;
        EXPECT_EQ(EvaluateCondition(store, condition.get()), c.holds) << c.text;
    }
}

TEST_F(UiConditionTest, ParseRecordsOperatorsOperandsAndLiteralNumbers) {
    // An operator of -1 means there is none. In "1<#x<9>7" the third operator replaces the second,
    // and its operand is added to the one before, giving "97" with the number still 0. Spaces are
    // dropped, so "b c" becomes "bc". Variables have the number 0 until they are evaluated.
    const struct {
        const char* text;
        int32_t first, second;
        const char *a, *b, *c;
        bool numeric;
        int32_t na, nb, nc;
    } cases[] = {
        {"#x == 1", 0, -1, "#x", "1", "", true, 0, 1, 0},
        {"#x=12", 0, -1, "#x", "2", "", true, 0, 2, 0},
        {"1 < #x <= 9", 3, 2, "1", "#x", "9", true, 1, 0, 9},
        {"1<#x<9>7", 3, 5, "1", "#x", "97", true, 1, 0, 0},
        {"$a != b c", 1, -1, "$a", "bc", "", false, 0, 0, 0},
        {"a %b", 6, -1, "a", "", "", false, 0, 0, 0},
        {"   ", -1, -1, "", "", "", false, 0, 0, 0},
        {"5 > #x", 5, -1, "5", "#x", "", true, 5, 0, 0},
    };
    for (const auto& c : cases) {
        const auto condition = ParseCondition(c.text);
        ASSERT_NE(condition, nullptr) << c.text;
        EXPECT_EQ(condition->firstOperator, c.first) << c.text;
        EXPECT_EQ(condition->secondOperator, c.second) << c.text;
        EXPECT_EQ(condition->firstOperand, c.a) << c.text;
        EXPECT_EQ(condition->secondOperand, c.b) << c.text;
        EXPECT_EQ(condition->thirdOperand, c.c) << c.text;
        EXPECT_EQ(condition->numeric, c.numeric) << c.text;
        EXPECT_EQ(condition->firstNumber, c.na) << c.text;
        EXPECT_EQ(condition->secondNumber, c.nb) << c.text;
        EXPECT_EQ(condition->thirdNumber, c.nc) << c.text;
    }
}

// A row with an empty condition thus gets no record, and no record counts as true. Text of blanks
// alone is different: the test above expects a record for it.
TEST_F(UiConditionTest, NoTextNoRecordAndNoRecordHolds) {
    EXPECT_EQ(ParseCondition(""), nullptr);
    EXPECT_TRUE(EvaluateCondition(store, nullptr));
}

TEST_F(UiConditionTest, EvaluationReadsTheSettingsOnceAndCachesNumbers) {
    GameIniSetInt("Variables", "#fromfile", 4);
    auto condition = ParseCondition("#fromfile == 4");
    EXPECT_TRUE(EvaluateCondition(store, condition.get()));
    EXPECT_EQ(condition->firstNumber, 4);
    int32_t number = 0;
    EXPECT_TRUE(store.FindNumber("#fromfile", number));
    // The first evaluation put 4 into the store, so this change to the settings goes unseen and
    // the condition still holds.
    GameIniSetInt("Variables", "#fromfile", 5);
    EXPECT_TRUE(EvaluateCondition(store, condition.get()));
    // A change in the store does count: 5 == 4 fails, and the number kept in the record follows to
    // 5.
    store.SetNumberLocal("#fromfile", 5);
    EXPECT_FALSE(EvaluateCondition(store, condition.get()));
    EXPECT_EQ(condition->firstNumber, 5);
}

} // namespace
