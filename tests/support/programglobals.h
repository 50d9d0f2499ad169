#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

// Every global of the program, put aside while a test runs and put back after it. The test starts
// from the state the program starts in: no components or workspace, no file open, empty names and
// the settings' defaults. On the way out the forms go first, then the files and components the test
// opened are closed, then every global gets its earlier value back. Make it before anything that
// sets a global and after the program folder it may point into.
//
// A subsystem above the core keeps its own globals the same way: derive, and keep() each of them in
// the constructor (see windowglobals.h).
class ProgramGlobals
{
public:
    // With a program folder, the program finds its templates and files there until the end.
    explicit ProgramGlobals(const QString& programFolder = QString());
    virtual ~ProgramGlobals();
    ProgramGlobals(const ProgramGlobals&) = delete;
    ProgramGlobals& operator=(const ProgramGlobals&) = delete;

protected:
    // Puts the global aside and gives it its starting value until the end.
    template <class T> void keep(T& global, T starting = T())
    {
        auto saved = std::make_shared<T>(std::exchange(global, std::move(starting)));
        m_restore.push_back([&global, saved] { global = std::move(*saved); });
    }

private:
    std::vector<std::function<void()>> m_restore;
    QString m_programFolder;
};
