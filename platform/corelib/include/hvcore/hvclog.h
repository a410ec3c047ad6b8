// CLog: a diagnostic log file of its own (the video plug-in discovery log, one log per plug-in, the GPU log),
// as opposed to the process log of hvlog.h. Each Write is one line: the writer's source file and line, then
// the formatted text (the library's formatter, wide format). Lines go straight to the file in UTF-8, so a
// crash report or another process reads everything written so far.
#pragma once
#include "hvcore.h"

// Levels: a line is written when its level is in the log's mask.
#define HVLOG_LEVEL_ERROR 0x1u
#define HVLOG_LEVEL_WARNING 0x2u
#define HVLOG_LEVEL_INFO 0x4u
#define HVLOG_LEVEL_ALL 0x7u
// Init flag: each line starts with the writer's source file name and line.
#define HVLOG_F_SOURCE 0x10000u

class HVCORE_API CLog {
public:
    static void* operator new(size_t bytes);
    static void operator delete(void* block);

    CLog();
    ~CLog();
    CLog(const CLog&) = delete;
    CLog& operator=(const CLog&) = delete;

    // Creates (replaces) the file. flags: the levels written and HVLOG_F_SOURCE; maxBytes: the file stops
    // growing at that size (one last line says so; 0 or less: no bound). reserved must be 0. Closes a file
    // that was open. The failure of the file's creation; the log then writes nothing.
    HRESULT Init(const wchar_t* path, DWORD flags, int maxBytes, int reserved);
    // Closes the file; later writes do nothing until the next Init. Any thread.
    void Shutdown();

    // One line. source is the writer's file (its folders are dropped), line its line. Any thread.
    void Write(DWORD level, const char* source, int line, const wchar_t* format, ...);
    void WriteV(DWORD level, const char* source, int line, const wchar_t* format, va_list args);

    BOOL IsOpen() const;
    const wchar_t* GetPath() const { return m_path; }
    // The file name part of the path.
    const wchar_t* GetName() const { return m_name; }
    // Bytes written to the file so far.
    int GetSize() const { return m_written; }

private:
    void Emit(const char* bytes, int count);

    DWORD m_flags;
    HANDLE m_file;
    int m_maxBytes;
    int m_written;
    wchar_t m_path[260];
    wchar_t m_name[260];
    CRITICAL_SECTION* m_lock;
    void* m_reserved[4];
    BOOL m_truncated;
};

// A line with the caller's file and line.
#define HVLOG_WRITE(log, level, ...) (log)->Write((level), __FILE__, __LINE__, __VA_ARGS__)
