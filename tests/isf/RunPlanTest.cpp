// How a host runs an ISF file, from its header: the images on their texture
// units and where each comes from, the buffers and passes, and the input
// frames it takes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "isf/RunPlan.h"

namespace {

using isf::ImageOrigin;
using testing::HasSubstr;

// Takes the whole JSON header, unlike a list of inputs alone, and returns its plan. A fault is
// reported without ending the test, and the caller then gets whatever planRun left in plan, so
// tests that index into it ASSERT the sizes first.
isf::RunPlan planned(const std::string& pHeader)
{
    const isf::ParsedDocument parsed = isf::parseDocument("/*" + pHeader + "*/");
    EXPECT_TRUE(parsed.mDocument.has_value()) << parsed.mFault.mReason;
    isf::RunPlan plan;
    const auto fault = isf::planRun(parsed.mDocument.value_or(isf::Document{}), plan);
    EXPECT_FALSE(fault.has_value()) << *fault;
    return plan;
}

// Flattens the images into one string so that a single comparison covers their order, origin and
// index. Each entry ends in a space, the last one too, and the expected strings must carry it.
std::string originsOf(const isf::RunPlan& pPlan)
{
    std::string text;
    for (const isf::ImageSource& image : pPlan.mImages) {
        // The last branch takes whatever is left, so a further ImageOrigin would print as audio
        // until it has a branch here.
        const char* origin = image.mOrigin == ImageOrigin::HostInput ? "input"
                             : image.mOrigin == ImageOrigin::Buffer  ? "buffer"
                             : image.mOrigin == ImageOrigin::Imported ? "imported"
                                                                      : "audio";
        // mIndex counts within an origin, not over the units: in AudioAndImported both images have
        // index 0.
        text += image.mName + ":" + origin + std::to_string(image.mIndex) + " ";
    }
    return text;
}

struct PlanCase {
    const char* mName;
    const char* mHeader;
    const char* mImages;  // name:origin+index, in unit order
    // The fewest and the most input frames. With inputImage and blend they are 1 and 2, as blend
    // may be left out; a transition needs both of its images, so 2 and 2.
    std::uint32_t mMinimum;
    std::uint32_t mMaximum;
    // At least 1, since a header without PASSES still draws once.
    std::size_t mPasses;
    // False in the cases with a single pass, no TARGET and no image but inputImage; one image by
    // another name is enough to make it true.
    bool mNeedsPasses;
};

void PrintTo(const PlanCase& pCase, std::ostream* pOut) { *pOut << pCase.mName; }

class IsfRunPlanTest : public testing::TestWithParam<PlanCase> {};

TEST_P(IsfRunPlanTest, PlacesEveryImageAndCountsTheInputs)
{
    const isf::RunPlan plan = planned(GetParam().mHeader);
    EXPECT_EQ(originsOf(plan), GetParam().mImages);
    EXPECT_EQ(plan.mMinimumInputs, GetParam().mMinimum);
    EXPECT_EQ(plan.mMaximumInputs, GetParam().mMaximum);
    EXPECT_EQ(plan.mPasses.size(), GetParam().mPasses);
    EXPECT_EQ(plan.needsPasses(), GetParam().mNeedsPasses);
}

// Header order does not decide the units: inputImage comes before blend, and startImage before
// endImage, though both headers list them the other way round. In BuffersOncePerName four passes
// share two buffers, because the second "a" finds the buffer of the first, and buffers take their
// units after the inputs.
INSTANTIATE_TEST_SUITE_P(
    Files, IsfRunPlanTest,
    testing::Values(
        PlanCase{"Generator", "{}", "", 0, 0, 1, false},
        PlanCase{"Filter", "{\"INPUTS\": [{\"NAME\": \"inputImage\", \"TYPE\": \"image\"}]}", "inputImage:input0 ", 1, 1,
                 1, false},
        PlanCase{"InputImageFirstWhateverTheOrder",
                 "{\"INPUTS\": [{\"NAME\": \"blend\", \"TYPE\": \"image\"}, {\"NAME\": \"inputImage\", \"TYPE\": \"image\"}]}",
                 "inputImage:input0 blend:input1 ", 1, 2, 1, true},
        PlanCase{"Transition",
                 "{\"INPUTS\": [{\"NAME\": \"endImage\", \"TYPE\": \"image\"}, {\"NAME\": \"startImage\", \"TYPE\": "
                 "\"image\"}, {\"NAME\": \"progress\", \"TYPE\": \"float\"}]}",
                 "startImage:input0 endImage:input1 ", 2, 2, 1, true},
        PlanCase{"OtherImagesOnly", "{\"INPUTS\": [{\"NAME\": \"a\", \"TYPE\": \"image\"}]}", "a:input0 ", 1, 1, 1, true},
        PlanCase{"AudioAndImported",
                 "{\"INPUTS\": [{\"NAME\": \"wave\", \"TYPE\": \"audio\"}], \"IMPORTED\": {\"noise\": {\"PATH\": \"n.png\"}}}",
                 "wave:audio0 noise:imported0 ", 0, 0, 1, true},
        PlanCase{"BuffersOncePerName",
                 "{\"INPUTS\": [{\"NAME\": \"inputImage\", \"TYPE\": \"image\"}], \"PASSES\": [{\"TARGET\": \"a\"}, "
                 "{\"TARGET\": \"b\"}, {\"TARGET\": \"a\"}, {}]}",
                 "inputImage:input0 a:buffer0 b:buffer1 ", 1, 1, 4, true},
        PlanCase{"OnePassWithATarget", "{\"PASSES\": [{\"TARGET\": \"t\", \"PERSISTENT\": true}]}", "t:buffer0 ", 0, 0, 1,
                 true},
        PlanCase{"OnePassWithout", "{\"PASSES\": [{}]}", "", 0, 0, 1, false}),
    [](const testing::TestParamInfo<PlanCase>& pInfo) { return std::string(pInfo.param.mName); });

TEST(IsfRunPlanTest, ABufferIsPersistentOrFloatWhenAnyPassSaysSo)
{
    const isf::RunPlan plan = planned(
        "{\"PASSES\": [{\"TARGET\": \"a\", \"WIDTH\": \"$WIDTH/2\"}, {\"TARGET\": \"a\", \"PERSISTENT\": true}, "
        "{\"TARGET\": \"b\", \"FLOAT\": 1}, {}]}");
    ASSERT_EQ(plan.mBuffers.size(), 2u);
    // Only the second pass into a says PERSISTENT; the flag belongs to the buffer, so one pass is
    // enough.
    EXPECT_TRUE(plan.mBuffers[0].mPersistent);
    EXPECT_FALSE(plan.mBuffers[0].mFloat);
    // Read by the program and kept: a second texture for a pass that reads
    // what it draws over.
    EXPECT_TRUE(plan.mBuffers[0].mSampled);
    // FLOAT is given as the number 1 here, and counts as true.
    EXPECT_TRUE(plan.mBuffers[1].mFloat);
    EXPECT_FALSE(plan.mBuffers[1].mSampled);
    // mBuffer is an index into mBuffers, so passes 0 and 1, which share a target, share buffer 0.
    EXPECT_EQ(plan.mPasses[0].mBuffer, 0u);
    // The plan keeps the formula as text, not as a computed size.
    EXPECT_EQ(plan.mPasses[0].mWidth, "$WIDTH/2");
    EXPECT_EQ(plan.mPasses[2].mBuffer, 1u);
    // Having no buffer is an empty optional, because 0 is already the first buffer's index.
    EXPECT_FALSE(plan.mPasses[3].mBuffer.has_value());
}

TEST(IsfRunPlanTest, GivesAudioTheSamplesItAsksFor)
{
    const isf::RunPlan plan = planned(
        "{\"INPUTS\": [{\"NAME\": \"w\", \"TYPE\": \"audio\", \"MAX\": 64}, {\"NAME\": \"f\", \"TYPE\": \"audioFFT\"}]}");
    ASSERT_EQ(plan.mImages.size(), 2u);
    // MAX is the sample count for audio, not a value range; without it the count is 256, as the
    // second input shows.
    EXPECT_EQ(plan.mImages[0].mSamples, 64u);
    EXPECT_FALSE(plan.mImages[0].mSpectrum);
    EXPECT_EQ(plan.mImages[1].mSamples, 256u);
    EXPECT_TRUE(plan.mImages[1].mSpectrum);
}

TEST(IsfRunPlanTest, RefusesNamesThatClashAndSampleCountsThatAreNone)
{
    const std::pair<const char*, const char*> cases[] = {
        {"{\"INPUTS\": [{\"NAME\": \"x\", \"TYPE\": \"float\"}], \"PASSES\": [{\"TARGET\": \"x\"}]}",
         "the pass TARGET x has the name of an input"},
        {"{\"IMPORTED\": {\"x\": {\"PATH\": \"x.png\"}}, \"PASSES\": [{\"TARGET\": \"x\"}]}",
         "the pass TARGET x has the name of an IMPORTED image"},
        {"{\"INPUTS\": [{\"NAME\": \"x\", \"TYPE\": \"float\"}], \"IMPORTED\": {\"x\": {\"PATH\": \"x.png\"}}}",
         "IMPORTED image x has the name of an input"},
        {"{\"INPUTS\": [{\"NAME\": \"w\", \"TYPE\": \"audio\", \"MAX\": 0}]}", "input w: MAX, the samples it takes"},
    };
    for (const auto& [header, reason] : cases) {
        SCOPED_TRACE(header);
        const isf::ParsedDocument parsed = isf::parseDocument(std::string("/*") + header + "*/");
        // Each header is sound JSON that the parser accepts, so the fault has to come from
        // planRun.
        ASSERT_TRUE(parsed.mDocument.has_value());
        isf::RunPlan plan;
        const auto fault = isf::planRun(*parsed.mDocument, plan);
        ASSERT_TRUE(fault.has_value());
        EXPECT_THAT(*fault, HasSubstr(reason));
    }
}

}  // namespace
