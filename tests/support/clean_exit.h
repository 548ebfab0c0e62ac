// The normal end of the program: it ended by itself, in time, with status 0
// and nothing on standard output.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "support/child_process.h"

inline void ExpectCleanExit(const ChildResult& result,
                            const std::string& context = "") {
  EXPECT_FALSE(result.timedOut) << context;
  EXPECT_TRUE(result.exited) << context;
  EXPECT_EQ(result.status, 0) << context;
  EXPECT_EQ(result.out, "") << context;
}
