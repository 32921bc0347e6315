// Tables of named test cases: a case is any struct with a `name`. Such a case prints as its name (PrintTo, which
// GoogleTest finds beside the case) and names its test after it (CaseName, for INSTANTIATE_TEST_SUITE_P), so that
// the ctest names of parameterised tests read "Suite/Test.Does/name  # GetParam() = name" and stay the same from
// run to run, instead of showing the bytes of the case.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace lobeview::testing {

template <typename Case>
concept NamedCase = std::is_convertible_v<decltype(std::declval<const Case&>().name), std::string_view>;

// The test-name generator: INSTANTIATE_TEST_SUITE_P(Cases, SomeTest, ::testing::ValuesIn(kCases), testing::CaseName()).
struct CaseName {
  template <typename Info>
  std::string operator()(const Info& info) const {
    return std::string(std::string_view(info.param.name));
  }
};

template <NamedCase Case>
void printCaseName(const Case& c, std::ostream* out) {
  *out << std::string_view(c.name);
}

// The cases of a test file live in its unnamed namespace, where argument-dependent lookup looks for PrintTo: these
// are declared in the unnamed namespaces of both namespaces the tests use, which are the test file's own.
namespace {
template <NamedCase Case>
void PrintTo(const Case& c, std::ostream* out) {
  printCaseName(c, out);
}
}  // namespace

}  // namespace lobeview::testing

namespace lobeview {
namespace {
template <testing::NamedCase Case>
void PrintTo(const Case& c, std::ostream* out) {
  testing::printCaseName(c, out);
}
}  // namespace
}  // namespace lobeview
