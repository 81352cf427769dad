// The latent occlusion-query bank on the memory device, whose queries have
// their counts as soon as they end.
#include "PipelineFixture.h"

#include "engine/render/QVLatentOcclusionQueryBank.h"
#include "platform/d3d9/memory/MemoryScript.h"

namespace {

using Bank = Quorvane::QVLatentOcclusionQueryBank;

TEST_F(PipelineTest, TheBankBeginsEndsAndReadsInSlotOrder) {
    Bank bank;
    EXPECT_EQ(Bank::MAX_QUERIES, 30);
    EXPECT_EQ(bank.EndNextQuery(), 1);
    long pixels = -1;
    EXPECT_EQ(bank.GetLatestResults(&pixels), 1);
    for (int i = 0; i < 30; ++i) {
        EXPECT_EQ(bank.BeginNextQuery(), 0);
    }
    EXPECT_EQ(bank.BeginNextQuery(), 1);
    EXPECT_EQ(bank.GetNumActiveQueries(), 30u);
    // Two ended: both read; the third, still begun, stops the reading.
    EXPECT_EQ(bank.EndNextQuery(), 0);
    EXPECT_EQ(bank.EndNextQuery(), 0);
    EXPECT_EQ(bank.GetLatestResults(&pixels), 0);
    EXPECT_EQ(pixels, static_cast<long>(plat::memd3d::NextDirect3DScript().occlusionPixels));
    EXPECT_EQ(bank.GetNumActiveQueries(), 28u);
    EXPECT_EQ(bank.states[0], Bank::kFree);
    EXPECT_EQ(bank.states[2], Bank::kBegun);
    // A slot ended behind a begun one waits for it.
    EXPECT_EQ(bank.EndNextQuery(), 0);   // slot 2
    EXPECT_EQ(bank.BeginNextQuery(), 0); // slot 0 again
    EXPECT_EQ(bank.GetLatestResults(&pixels), 1);
    EXPECT_EQ(bank.states[2], Bank::kEnded);
}

TEST_F(PipelineTest, AReleasedBankIssuesNothingUntilTheDeviceIsReset) {
    Bank bank;
    EXPECT_EQ(bank.BeginNextQuery(), 0);
    EXPECT_EQ(bank.EndNextQuery(), 0);
    bank.OnLostDevice();
    long pixels = -1;
    EXPECT_EQ(bank.BeginNextQuery(), 1);
    EXPECT_EQ(bank.EndNextQuery(), 1);
    EXPECT_EQ(bank.GetLatestResults(&pixels), 1);
    EXPECT_EQ(pixels, -1);
    EXPECT_EQ(bank.GetNumActiveQueries(), 1u);
    // The reset makes the queries again and drops what was pending.
    bank.OnResetDevice();
    EXPECT_EQ(bank.GetNumActiveQueries(), 0u);
    EXPECT_EQ(bank.BeginNextQuery(), 0);
    bank.Free();
    EXPECT_EQ(bank.EndNextQuery(), 1);
}

} // namespace
