// The money form of the fee settings page.
#include "pages/setup/team_fees.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// FormatFeeField fills the caller's buffer; cents round up without carrying into the whole part,
// so 12.341 gives 12.35 and 1.999 gives 1.00, while NaN, infinity and 1e30 give 0.00.
TEST(FeeField, WholePartTruncatedAndCentsRoundedUp) {
    const struct {
        float fAmount;
        const char* szText;
    } aCases[] = {
        {0.0f, "0.00"},       {1.5f, "1.50"},     {12.5f, "12.50"},  {1.999f, "1.00"},
        {12.341f, "12.35"},   {-1.49f, "-1.49"},  {-5.0f, "-5.00"},  {1000000.0f, "1000000.00"},
        {NAN, "0.00"},        {INFINITY, "0.00"}, {1e30f, "0.00"},
    };
    for (const auto& c : aCases) {
        char sz[32];
        EXPECT_STREQ(FormatFeeField(c.fAmount, sz), c.szText) << c.fAmount;
    }
}

}  // namespace
