// Written by tools/make_grid_tables.cpp --angles: do not edit. std::sin and std::cos of the 91 sample angles
// with start-up's pi/180.
#include "draw/draw_cache.h"

namespace lobeview {

namespace {

constexpr float kDegreesToRadians = 0x1.1df46ap-6f;

// clang-format off
constexpr SampleAngles kAngles = {
    {{
        0x0p+0, 0x0p+0, 0x1.1de58c7a59ba9p-5, 0x1.1db8f6b1926bcp-4,
        0x1.ac260a7aede34p-4, 0x1.1d06c9440ca48p-3, 0x1.63a1a734e96d9p-3, 0x1.a9cd9b88068d2p-3,
        0x1.ef74bf6b63937p-3, 0x1.1a40adaf6f9bbp-2, 0x1.3c6ef401d5b3bp-2, 0x1.5e3a86a4b1cf1p-2,
        0x1.7f98defa4f6bbp-2, 0x1.a07f92c752d25p-2, 0x1.c0e45d3c13315p-2, 0x1.e0bd2779dd16ap-2,
        0x1.0000006c6422dp-1, 0x1.0f5193cb49a3fp-1, 0x1.1e4e879bbe292p-1, 0x1.2cf230c0d77f7p-1,
        0x1.3b37fb124d46ap-1, 0x1.491b749e1d9ecp-1, 0x1.569849f058105p-1, 0x1.63aa43174ecd9p-1,
        0x1.704d4e0288aacp-1, 0x1.7c7d7b093b13ap-1, 0x1.8836fa4556e5ap-1, 0x1.937624f2b1226p-1,
        0x1.9e377910f8af9p-1, 0x1.a8779cfdc46f9p-1, 0x1.b2335bf833a74p-1, 0x1.bb67af02ad942p-1,
        0x1.c411b42fc3a0cp-1, 0x1.cc2ebb94ce601p-1, 0x1.d3bc3b5ff6bafp-1, 0x1.dab7d704078ecp-1,
        0x1.e11f641446b29p-1, 0x1.e6f0e1911810fp-1, 0x1.ec2a7dced54dfp-1, 0x1.f0ca99f1bcf9bp-1,
        0x1.f4cfc36b4854bp-1, 0x1.f838b88b7b668p-1, 0x1.fb046a9324abfp-1, 0x1.fd31f974282c1p-1,
        0x1.fec0b7007851ap-1, 0x1.ffb0278cd6d91p-1, 0x1.ffffffffffff7p-1, 0x1.ffb027965e4bdp-1,
        0x1.fec0b713843f5p-1, 0x1.fd31f925a9203p-1, 0x1.fb046ab924c4fp-1, 0x1.f838b8bae548ap-1,
        0x1.f4cfc3a40d341p-1, 0x1.f0ca9a33cb23bp-1, 0x1.ec2a7e1a18284p-1, 0x1.e6f0e1e578205p-1,
        0x1.e11f6471a9a81p-1, 0x1.dab7d76a5049dp-1, 0x1.d3bc3bcf0552cp-1, 0x1.cc2ebc0c80331p-1,
        0x1.c411b4aff359fp-1, 0x1.bb67ad8b33368p-1, 0x1.b2335a6a4175ep-1, 0x1.a8779eb4c2231p-1,
        0x1.9e377ade68a28p-1, 0x1.9376259acb6c9p-1, 0x1.8836f9abbdd37p-1, 0x1.7c7d7912be3e5p-1,
        0x1.704d5187894aep-1, 0x1.63aa454c056ebp-1, 0x1.56984abb41587p-1, 0x1.491b756f47921p-1,
        0x1.3b37fa5600826p-1, 0x1.2cf22e614e3e8p-1, 0x1.1e4e8bcf0a802p-1, 0x1.0f5196650af13p-1,
        0x1.00000158daae8p-1, 0x1.e0bd2797f62c2p-2, 0x1.c0e45b8e87d3bp-2, 0x1.a07f8d6b42394p-2,
        0x1.7f98e684c9e42p-2, 0x1.5e3a8c68183ffp-2, 0x1.3c6ef60932053p-2, 0x1.1a40add0341aap-2,
        0x1.ef74b9db2a6eep-3, 0x1.a9cd900dd7acap-3, 0x1.63a1b739d322ap-3, 0x1.1d06d36ea5f69p-3,
        0x1.ac2612f750c08p-4, 0x1.1db8f53ad6ddap-4, 0x1.1de5738ef1921p-5, -0x1.777a5cf72cec6p-24,
    }},
    {{
        0x0p+0, 0x1p+0, 0x1.ffb0278c0516ep-1, 0x1.fec0b71762f44p-1,
        0x1.fd31f94ce8a6bp-1, 0x1.fb046a94544cp-1, 0x1.f838b8cfa48ccp-1, 0x1.f4cfc31d375e9p-1,
        0x1.f0ca99f3ccc2ep-1, 0x1.ec2a7e3b06e6dp-1, 0x1.e6f0e11d109fap-1, 0x1.e11f6442f82d6p-1,
        0x1.dab7d79712245p-1, 0x1.d3bc3ac73e3e7p-1, 0x1.cc2ebbd0a749ap-1, 0x1.c411b4e80ac78p-1,
        0x1.bb67ae46f065cp-1, 0x1.b2335c408c23ap-1, 0x1.a8779d4a1c063p-1, 0x1.9e37796137915p-1,
        0x1.93762546be478p-1, 0x1.8836fa9d18171p-1, 0x1.7c7d7a0dfca96p-1, 0x1.704d4e615eb99p-1,
        0x1.63aa43798377bp-1, 0x1.569848d94f3a1p-1, 0x1.491b7506b2987p-1, 0x1.3b37fb7de1f72p-1,
        0x1.2cf2312f4a58fp-1, 0x1.1e4e880cecb91p-1, 0x1.0f51943f109dp-1, 0x1.fffffe4e6f746p-2,
        0x1.e0bd2a2f04303p-2, 0x1.c0e45e317c3e6p-2, 0x1.a07f90194a864p-2, 0x1.7f98e1d230bd4p-2,
        0x1.5e3a87a545a4p-2, 0x1.3c6ef137a219fp-2, 0x1.1a40b0a211983p-2, 0x1.ef74bf8c76e85p-3,
        0x1.a9cd95caef1d5p-3, 0x1.63a1ad3f25905p-3, 0x1.1d06c965ce439p-3, 0x1.ac25fecf8f873p-4,
        0x1.1db900ef58938p-4, 0x1.1de58b02ee8p-5, -0x1.777a5cf72ceccp-25, -0x1.1de579f4e3697p-5,
        -0x1.1db8f86c508e6p-4, -0x1.ac2616264c3e8p-4, -0x1.1d06c52c42303p-3, -0x1.63a1a90b902dap-3,
        -0x1.a9cd919e9fe25p-3, -0x1.ef74bb68bb0a6p-3, -0x1.1a40ae95229b5p-2, -0x1.3c6eef3045c7ap-2,
        -0x1.5e3a85a41dfa1p-2, -0x1.7f98dfd7ddc8ep-2, -0x1.a07f8e266a319p-2, -0x1.c0e45c46aa242p-2,
        -0x1.e0bd284cd9664p-2, -0x1.000001b1908afp-1, -0x1.0f5196bbe961cp-1, -0x1.1e4e858217fafp-1,
        -0x1.2cf22eb42d2b9p-1, -0x1.3b37faa6b896p-1, -0x1.491b75bdbf9f4p-1, -0x1.56984b0760e5dp-1,
        -0x1.63aa3fd47f831p-1, -0x1.704d4c4008573p-1, -0x1.7c7d795748ea9p-1, -0x1.8836f9ed95b41p-1,
        -0x1.937625d9dbf83p-1, -0x1.9e377b1a9e2dbp-1, -0x1.a8779a74cfc48p-1, -0x1.b2335aa089953p-1,
        -0x1.bb67adbe6ac24p-1, -0x1.c411b4e00a58bp-1, -0x1.cc2ebc3967a5p-1, -0x1.d3bc3bf8af368p-1,
        -0x1.dab7d61116bebp-1, -0x1.e11f633677f26p-1, -0x1.e6f0e0c8b08efp-1, -0x1.ec2a7e3654387p-1,
        -0x1.f0ca9a4c9313fp-1, -0x1.f4cfc3b95949dp-1, -0x1.f838b81ade087p-1, -0x1.fb046a38e2eb6p-1,
        -0x1.fd31f9305e2fap-1, -0x1.fec0b71aa97a4p-1, -0x1.ffb02799f177cp-1, -0x1.fffffffffffdep-1,
    }},
};
// clang-format on

}  // namespace

const SampleAngles* builtInSampleAngles(float degreesToRadians) {
  return bitCast<std::uint32_t>(degreesToRadians) == bitCast<std::uint32_t>(kDegreesToRadians) ? &kAngles : nullptr;
}

}  // namespace lobeview
