// The test executables' precompiled headers: the program's common set and GoogleTest.
#pragma once
#include "crale_pch.h"

#include <gtest/gtest.h>
