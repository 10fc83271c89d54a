#pragma once
// The platform's fixed-size integer names, so translated code keeps its declared widths.
#include <cstdint>

using Integer = std::int32_t;
using Cardinal = std::uint32_t;
using Int64 = std::int64_t;
using UInt64 = std::uint64_t;
using SmallInt = std::int16_t;
using Word = std::uint16_t;
using ShortInt = std::int8_t;
using Byte = std::uint8_t;
using LongWord = std::uint32_t;
using Double = double;
using Single = float;
using Extended = double;  // the platform's 80-bit float is not reproduced: double throughout
