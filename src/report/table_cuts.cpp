// The cuts of a pattern table at its own sampling. A table may hold its directions at any step (an RP card's 1 or 5
// degrees, a whole sphere); a cut is taken where the directions of one cone or one vertical plane lie on an even
// grid from the forward direction: all the way round, or from 0 to 180 degrees, which the pattern's symmetry about
// the forward direction mirrors into the circle.
#include "report/table_cuts.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <utility>
#include <vector>

#include "import/nec_fields.h"

namespace lobeview {

namespace {

constexpr long kFullTurn = 36000;
constexpr long kHalfTurn = 18000;
constexpr long kRightAngle = 9000;
constexpr int kFewestSamples = 8;  // fewer directions make no cut worth a figure

// Angles (hundredths) and their gains, in the order of the angles, each once.
using Angles = std::vector<std::pair<long, double>>;

// Angles (hundredths, 0..35999) and gains as a cut: the whole circle at one step, or 0..180 at one step mirrored.
std::optional<SampledCut> evenCut(const Angles& byAngle) {
  if (byAngle.size() < std::size_t(kFewestSamples) || byAngle.front().first != 0) return std::nullopt;
  long step = 0;
  for (const auto& [angle, gain] : byAngle) step = std::gcd(step, angle);
  if (step <= 0 || kHalfTurn % step != 0) return std::nullopt;
  SampledCut cut;
  cut.stepDeg = double(step) / 100.0;
  cut.circle = true;
  const long samples = kFullTurn / step;
  cut.gainDbi.reserve(std::size_t(samples));
  if (long(byAngle.size()) == samples) {
    for (const auto& [angle, gain] : byAngle) cut.gainDbi.push_back(gain);
    return cut;
  }
  // 0..180 only: every sample there, none beyond; the sample at k steps is the k-th.
  if (long(byAngle.size()) != kHalfTurn / step + 1 || byAngle.back().first != kHalfTurn) return std::nullopt;
  for (long k = 0; k < samples; ++k) {
    const long angle = k * step <= kHalfTurn ? k * step : kFullTurn - k * step;
    cut.gainDbi.push_back(byAngle[std::size_t(angle / step)].second);
  }
  return cut;
}

// The cone at theta, by the angle from the forward direction. The table holds the cone's directions together, in
// the order of phi: from the forward direction on, then those before it.
const Angles& coneAngles(const NecPatternSet& set, long theta, long forward, Angles& byAngle) {
  byAngle.clear();
  std::size_t wrap = 0;
  for (auto g = set.totalGain.lowerBound({int(theta), 0}); g != set.totalGain.end(); ++g) {
    const NecGain gain = *g;
    if (gain.direction.thetaCenti != theta) break;
    if (gain.direction.phiCenti < forward) ++wrap;
    byAngle.emplace_back(((gain.direction.phiCenti - forward) % kFullTurn + kFullTurn) % kFullTurn, gain.dbiWide);
  }
  std::rotate(byAngle.begin(), byAngle.begin() + std::ptrdiff_t(wrap), byAngle.end());
  return byAngle;
}

// Nulls (nec2c prints -999.99) floored 100 dB below the peak, as a load floors them, so that no interpolation
// reaches into them.
void floorNulls(std::optional<SampledCut>& cut) {
  if (!cut) return;
  const double floor = *std::max_element(cut->gainDbi.begin(), cut->gainDbi.end()) - 100.0;
  for (double& g : cut->gainDbi) g = std::max(g, floor);
}

}  // namespace

TableCuts tableCuts(const NecPatternSet& set, const NecCutOptions& cuts) {
  TableCuts result;
  const long forward = ((std::lround(double(cuts.forwardDeg) * 100.0) % kFullTurn) + kFullTurn) % kFullTurn;
  const bool freeSpace = describeEnvironment(*set.environment) == "Free space";

  if (cuts.elevationDeg) {
    result.azimuthThetaCenti = kRightAngle - std::lround(double(*cuts.elevationDeg) * 100.0);
    if (result.azimuthThetaCenti < 0) result.azimuthThetaCenti = -result.azimuthThetaCenti;
  } else if (!freeSpace) {
    // The cone with the largest gain of those that hold a whole cut, the lowest of equals.
    std::vector<long> thetas;  // in order, each once: the table is in the order of theta
    for (const NecGain& gain : set.totalGain)
      if (gain.direction.thetaCenti > 0 && gain.direction.thetaCenti <= kRightAngle &&
          (thetas.empty() || thetas.back() != gain.direction.thetaCenti))
        thetas.push_back(gain.direction.thetaCenti);
    std::optional<double> best;
    Angles byAngle;
    for (auto t = thetas.rbegin(); t != thetas.rend(); ++t) {
      const std::optional<SampledCut> cone = evenCut(coneAngles(set, *t, forward, byAngle));
      if (!cone) continue;
      const double top = *std::max_element(cone->gainDbi.begin(), cone->gainDbi.end());
      if (!best || top > *best) {
        best = top;
        result.azimuthThetaCenti = *t;
      }
    }
  }
  if (result.azimuthThetaCenti > 0 && result.azimuthThetaCenti < kHalfTurn) {
    Angles byAngle;
    result.azimuth = evenCut(coneAngles(set, result.azimuthThetaCenti, forward, byAngle));
  }

  // The vertical plane: phi forward from the forward horizon up to the zenith, phi forward + 180 on down to the
  // rear horizon and, in free space, below; the poles have no phi.
  Angles byAngle;
  const long rear = (forward + kHalfTurn) % kFullTurn;
  for (const NecGain& gain : set.totalGain) {
    const NecDirection direction = gain.direction;
    const long t = direction.thetaCenti;
    long angle = -1;
    if (t == 0)
      angle = kRightAngle;
    else if (t == kHalfTurn)
      angle = kRightAngle + kHalfTurn;
    else if (direction.phiCenti == forward)
      angle = (kRightAngle - t + kFullTurn) % kFullTurn;
    else if (direction.phiCenti == rear)
      angle = kRightAngle + t;
    if (angle < 0) continue;
    if (!freeSpace && angle > kHalfTurn) continue;  // below ground
    byAngle.emplace_back(angle, gain.dbiWide);
  }
  // One direction each: no two directions of the plane have one angle.
  std::sort(byAngle.begin(), byAngle.end());
  if (freeSpace) {
    result.elevation = evenCut(byAngle);
  } else if (byAngle.size() >= std::size_t(kFewestSamples) && byAngle.front().first == 0 &&
             byAngle.back().first == kHalfTurn) {
    long step = 0;
    for (const auto& [angle, gain] : byAngle) step = std::gcd(step, angle);
    if (step > 0 && long(byAngle.size()) == kHalfTurn / step + 1) {
      SampledCut cut;
      cut.stepDeg = double(step) / 100.0;
      for (const auto& [angle, gain] : byAngle) cut.gainDbi.push_back(gain);
      result.elevation = cut;
    }
  }
  floorNulls(result.azimuth);
  floorNulls(result.elevation);
  return result;
}

}  // namespace lobeview
