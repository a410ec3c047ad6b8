#include "rizu/hvexceptionreport.h"
#include "rizu/hvsehguard.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

DWORD Fault(void*) {
    volatile int* p = nullptr;
    *p = 1;
    return 5;
}

DWORD ReturnSeven(void*) {
    return 7;
}

DWORD RaiseContinuable(void* context) {
    RaiseException(0xE0000001, 0, 0, nullptr);
    *static_cast<int*>(context) += 1; // reached only when execution continues
    return 7;
}

DWORD Throw(void*) {
    throw std::runtime_error("c++");
}

struct FilterLog {
    LONG answer = EXCEPTION_EXECUTE_HANDLER;
    int calls = 0;
    DWORD code = 0;
};

LONG Filter(void* context, EXCEPTION_POINTERS* exception) {
    auto* log = static_cast<FilterLog*>(context);
    ++log->calls;
    log->code = exception->ExceptionRecord->ExceptionCode;
    return log->answer;
}

struct Nested {
    FilterLog inner;
};

DWORD InnerGuard(void* context) {
    auto* nested = static_cast<Nested*>(context);
    HVSEHGUARD guard{Fault, nullptr, Filter, &nested->inner, 0, 0};
    return HvSeh_Call(&guard);
}

} // namespace

TEST(HvSehGuard, BodyResultPassesThrough) {
    FilterLog log;
    HVSEHGUARD guard{ReturnSeven, nullptr, Filter, &log, 0, 0};
    EXPECT_EQ(HvSeh_Call(&guard), 7u);
    EXPECT_EQ(guard.caught, 0u);
    EXPECT_EQ(log.calls, 0);
}

TEST(HvSehGuard, AccessViolationIsHandledWhenTheFilterSaysSo) {
    FilterLog log;
    HVSEHGUARD guard{Fault, nullptr, Filter, &log, 0, 0};
    EXPECT_EQ(HvSeh_Call(&guard), 0u);
    EXPECT_EQ(guard.caught, 1u);
    EXPECT_EQ(guard.exceptionCode, static_cast<DWORD>(EXCEPTION_ACCESS_VIOLATION));
    EXPECT_EQ(log.calls, 1);
    EXPECT_EQ(log.code, static_cast<DWORD>(EXCEPTION_ACCESS_VIOLATION));
    // The guard is reusable after an unwind.
    EXPECT_EQ(HvSeh_Call(&guard), 0u);
    EXPECT_EQ(log.calls, 2);
}

TEST(HvSehGuard, ContinueExecutionResumesTheBody) {
    FilterLog log;
    log.answer = EXCEPTION_CONTINUE_EXECUTION;
    int resumed = 0;
    HVSEHGUARD guard{RaiseContinuable, &resumed, Filter, &log, 0, 0};
    EXPECT_EQ(HvSeh_Call(&guard), 7u);
    EXPECT_EQ(resumed, 1);
    EXPECT_EQ(guard.caught, 0u);
    EXPECT_EQ(log.code, 0xE0000001u);
}

TEST(HvSehGuard, ContinueSearchReachesTheOuterGuard) {
    Nested nested;
    nested.inner.answer = EXCEPTION_CONTINUE_SEARCH;
    FilterLog outer;
    HVSEHGUARD guard{InnerGuard, &nested, Filter, &outer, 0, 0};
    EXPECT_EQ(HvSeh_Call(&guard), 0u);
    EXPECT_EQ(nested.inner.calls, 1);
    EXPECT_EQ(outer.calls, 1);
    EXPECT_EQ(guard.caught, 1u);
}

TEST(HvSehGuard, CxxExceptionsPassThrough) {
    FilterLog log;
    HVSEHGUARD guard{Throw, nullptr, Filter, &log, 0, 0};
    EXPECT_THROW(HvSeh_Call(&guard), std::runtime_error);
    EXPECT_EQ(log.calls, 0);
    EXPECT_EQ(guard.caught, 0u);
}

TEST(HvExceptionReport, InstalledReporterSeesTheRegionName) {
    static const char* seen = nullptr;
    auto reporter = [](EXCEPTION_POINTERS*, const char* region) -> LONG {
        seen = region;
        return EXCEPTION_CONTINUE_SEARCH;
    };
    PFNHVREPORTEXCEPTION old = HvFramework_SetExceptionReporter(reporter);
    EXCEPTION_RECORD record{};
    record.ExceptionCode = 0xE0000002;
    EXCEPTION_POINTERS pointers{&record, nullptr};
    EXPECT_EQ(HvFramework_ReportException(&pointers, "Region"), EXCEPTION_CONTINUE_SEARCH);
    EXPECT_STREQ(seen, "Region");
    HvFramework_SetExceptionReporter(old);
    // The built-in reporter asks for the handler.
    EXPECT_EQ(HvFramework_ReportException(&pointers, "Region"), EXCEPTION_EXECUTE_HANDLER);
}
