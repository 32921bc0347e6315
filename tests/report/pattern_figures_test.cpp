// Pattern figures on small synthetic cuts whose half-power points, front-to-back and front-to-rear are known.
#include "figures/pattern_figures.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "report/report_fixture.h"
#include "support/named_cases.h"

namespace lobeview {
namespace {

using testing::gainCut;

// 91 relative gains: fill everywhere, then the given entries (index, gain).
std::vector<float> cut(float fill, std::initializer_list<std::pair<int, float>> entries) {
  std::vector<float> values(kCutPoints, fill);
  for (const auto& [index, gain] : entries) values[index - 1] = gain;
  return values;
}

// Falls away from the peak index by `left` dB per sample below it and `right` dB per sample above it.
std::vector<float> slopes(int peakIndex, float left, float right) {
  std::vector<float> values;
  for (int i = 1; i <= kCutPoints; ++i)
    values.push_back(i < peakIndex ? -left * float(peakIndex - i) : -right * float(i - peakIndex));
  return values;
}

struct BeamCase {
  const char* name;
  CutShape shape;
  std::vector<float> gains;
  std::optional<std::pair<double, double>> edges;  // expected low and high half-power directions
};

class HalfPower : public ::testing::TestWithParam<BeamCase> {};

TEST_P(HalfPower, FindsTheEdgesOfThePeaksLobe) {
  const BeamCase& c = GetParam();
  const CutFigures f = cutFigures(gainCut(c.gains), 1.0f, "Forward", c.shape);
  ASSERT_EQ(f.halfPower.has_value(), c.edges.has_value());
  if (!c.edges) return;
  EXPECT_NEAR(f.halfPower->lowDeg, c.edges->first, 1e-9);
  EXPECT_NEAR(f.halfPower->highDeg, c.edges->second, 1e-9);
  EXPECT_NEAR(f.halfPower->widthDeg(), c.edges->second - c.edges->first, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    Synthetic, HalfPower,
    ::testing::Values(
        // 1 dB per 2 degrees: -3 dB falls exactly on the sample at 6 degrees, on both sides of the mirror.
        BeamCase{"ForwardPeakIsTwiceTheOneSidedAngle", CutShape::mirrored, slopes(1, 1.0f, 1.0f), {{-6.0, 6.0}}},
        // 2 dB per sample: -3 dB lies half way between 2 and 4 degrees.
        BeamCase{"InterpolatesLinearlyInDb", CutShape::mirrored, slopes(1, 2.0f, 2.0f), {{-3.0, 3.0}}},
        // A peak at 2 degrees whose lobe spans 0: the walk down runs through 0 into the mirrored half, over the
        // mirror image of the peak, and stops at -6.
        BeamCase{"OffAxisLobeRunsThroughTheMirror",
                 CutShape::mirrored,
                 cut(-10.0f, {{1, -1.0f}, {2, 0.0f}, {3, -1.5f}, {4, -3.0f}}),
                 {{-6.0, 6.0}}},
        // A peak at 180 degrees: its lobe continues past 180 into the mirror image.
        BeamCase{"BackPeakIsMirroredToo",
                 CutShape::mirrored,
                 cut(-20.0f, {{91, 0.0f}, {90, -1.5f}, {89, -4.5f}}),
                 {{177.0, 183.0}}},
        // Asymmetric off-axis lobe: 1 dB per sample below 40 degrees, 0.25 dB per sample above.
        BeamCase{"AsymmetricLobe", CutShape::mirrored, slopes(21, 1.0f, 0.25f), {{34.0, 64.0}}},
        BeamCase{"OmnidirectionalHasNone", CutShape::mirrored, cut(-2.9f, {{1, 0.0f}, {60, -2.99f}}), std::nullopt},
        // Over ground the elevation cut ends at the horizons: a take-off at 20 degrees.
        BeamCase{"ElevationRangeOverGround", CutShape::half, slopes(11, 1.0f, 0.25f), {{14.0, 44.0}}},
        // The same cut mirrored would find the low edge beyond 0; over ground there is no such direction.
        BeamCase{"LobeReachingTheHorizonHasNone", CutShape::half, slopes(2, 1.0f, 1.0f), std::nullopt},
        BeamCase{"MirroredLobeReachingZero", CutShape::mirrored, slopes(2, 1.0f, 1.0f), {{-8.0, 8.0}}}),
    [](const ::testing::TestParamInfo<BeamCase>& info) { return std::string(info.param.name); });

TEST(CutFigures, PeakAngleLabelAndDbdAsTheAnnotation) {
  const CutFigures f = cutFigures(gainCut(slopes(21, 1.0f, 1.0f)), 8.5f, "Maximum", CutShape::mirrored);
  EXPECT_EQ(f.peakIndex, 21);
  EXPECT_EQ(f.peakAngleDeg, 40.0);
  EXPECT_EQ(f.peakLabel, "Maximum");
  EXPECT_EQ(f.peakDbi, 8.5f);
  EXPECT_EQ(f.peakDbd, static_cast<float>(8.5 + double(-2.14f)));
}

TEST(CutFigures, FirstOfEqualPeaksIsThePeak) {
  EXPECT_EQ(peakIndexOf(gainCut(cut(-5.0f, {{30, 0.0f}, {46, 0.0f}}))), 30);
  // A cut whose values all lay at or below -9999 keeps no 0 dB entry; its first largest entry stands for the peak.
  EXPECT_EQ(peakIndexOf(gainCut(cut(-7.0f, {{12, -1.0f}, {50, -1.0f}}))), 12);
}

struct RearCase {
  const char* name;
  std::vector<float> gains;
  double frontToBack;
  double frontToRear;
};

class FrontToRear : public ::testing::TestWithParam<RearCase> {};

TEST_P(FrontToRear, ComparesTheRightDirections) {
  const RearCase& c = GetParam();
  const GainCut gain = gainCut(c.gains);
  EXPECT_DOUBLE_EQ(frontToBackDb(gain), c.frontToBack);
  EXPECT_DOUBLE_EQ(frontToRearDb(gain, peakIndexOf(gain)), c.frontToRear);
}

INSTANTIATE_TEST_SUITE_P(
    Synthetic, FrontToRear,
    ::testing::Values(
        // Exactly 90 degrees away does not count as rear; 92 degrees does.
        RearCase{"RearStartsBeyond90Degrees", cut(-30.0f, {{1, 0.0f}, {46, -1.0f}, {47, -12.0f}, {91, -20.0f}}), 20.0,
                 12.0},
        RearCase{"RearAtTheFloor", cut(-100.0f, {{1, 0.0f}, {2, -1.0f}}), 100.0, 100.0},
        // A peak at 40 degrees: its mirror image at -40 is 80 degrees away and not rear; 140 degrees is. The
        // front-to-back still compares 0 with 180 degrees.
        RearCase{"OffAxisPeak", cut(-30.0f, {{21, 0.0f}, {71, -7.0f}, {91, -9.0f}}), -21.0, 7.0},
        // A peak at 60 degrees: its own mirror image, 120 degrees away, is the worst rear direction.
        RearCase{"MirrorImageOfAWidePeakIsRear", cut(-30.0f, {{31, 0.0f}}), 0.0, 0.0}),
    [](const ::testing::TestParamInfo<RearCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lobeview
