// An allocation the converter program's address-space bound refuses fails
// the conversion with a message that names the bound.

#include "tools/converter/conversion_limits.hpp"

#include <gtest/gtest.h>

#include <new>
#include <string>

TEST(ConverterAddressSpace, AnAllocationPastTheBoundSaysThatTheConversionReachedIt) {
    try {
        qirno_converter::address_space_exhausted();
        ADD_FAILURE() << "nothing thrown";
    } catch (const std::bad_alloc& e) {
        EXPECT_NE(
            std::string(e.what()).find("reached the bound on the converter program's address space (at most 8 GiB)"),
            std::string::npos)
            << e.what();
    }
}
