// Boost.Program_options as the reader of a pack's INI, with what it needs
// around it in one place: values that may not be empty and lose one pair of
// enclosing quotes, the lines Boost must never see, the line number its
// errors lack, and its messages, which would loop for ever on a '%'. Keys
// and what they mean are the caller's (ConfigFile.cpp).
#pragma once

#include <boost/program_options.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pack::ini {

namespace po = boost::program_options;

// A text key given at most once, a list key given on any number of lines,
// and an integer key; a text or list value is refused empty and loses one
// pair of double quotes or apostrophes around it (a lone quote becomes
// empty).
po::typed_value<std::string>* text(std::string* pStore);
po::typed_value<std::vector<std::string>>* list(std::vector<std::string>* pStore);
po::typed_value<std::int32_t>* integer(std::int32_t* pStore);

struct Fault {
    std::size_t mLine = 0;  // from 1; 0 when no line can be named
    std::string mReason;    // naming the line as "line N" where there is one
};

// Parses pContent against pOptions, unknown keys refused, and stores every
// value through them. On the first fault, says what and where, with a
// suggestion among pKnownKeys for an unknown key. Throws nothing but
// std::bad_alloc.
std::optional<Fault> readIni(std::string_view pContent, const po::options_description& pOptions,
                             std::span<const std::string_view> pKnownKeys);

// The numbers of the lines that give pKey, in file order, a "[section]"
// putting "section." before the keys below it as Boost does.
std::vector<std::size_t> linesGivingKey(std::string_view pContent, std::string_view pKey);

}  // namespace pack::ini
