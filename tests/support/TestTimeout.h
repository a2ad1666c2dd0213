// A bound on each test of a process that runs many of them (CTest runs a
// whole test suite as one process, and its own time limit is the suite's).
// Where ORVALINDE_TEST_TIMEOUT gives seconds, a test still running after that
// long ends the process with status 124 (as timeout(1) ends what it runs),
// after a line that names the test. Only a hung test meets it: the tests
// wait for events, and the bound is far beyond them.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace testsupport {

class TestTimeout : public ::testing::EmptyTestEventListener {
public:
    explicit TestTimeout(std::chrono::seconds limit)
        : m_limit(limit)
        , m_watcher([this] { watch(); })
    {
    }

    ~TestTimeout() override
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_quit = true;
        }
        m_changed.notify_all();
        m_watcher.join();
    }

    // The limit ORVALINDE_TEST_TIMEOUT gives, or zero (none, or not a
    // positive number of seconds).
    static std::chrono::seconds limitFromEnvironment()
    {
        const char *text = std::getenv("ORVALINDE_TEST_TIMEOUT");
        if (!text || !*text)
            return std::chrono::seconds(0);
        char *end = nullptr;
        const long seconds = std::strtol(text, &end, 10);
        return std::chrono::seconds(*end == '\0' && seconds > 0 ? seconds : 0);
    }

private:
    void OnTestStart(const ::testing::TestInfo &test) override
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_test = std::string(test.test_suite_name()) + "." + test.name();
            m_deadline = std::chrono::steady_clock::now() + m_limit;
            m_running = true;
        }
        m_changed.notify_all();
    }

    void OnTestEnd(const ::testing::TestInfo &) override
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_running = false;
        }
        m_changed.notify_all();
    }

    void watch()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        while (!m_quit) {
            if (!m_running) {
                m_changed.wait(lock);
                continue;
            }
            const auto deadline = m_deadline;
            m_changed.wait_until(lock, deadline);
            if (!m_quit && m_running && m_deadline == deadline && std::chrono::steady_clock::now() >= deadline) {
                std::fprintf(stderr, "\n[ TIMEOUT  ] %s was still running after %lld s; the process ends here\n",
                             m_test.c_str(), static_cast<long long>(m_limit.count()));
                std::fflush(stdout);
                std::fflush(stderr);
                std::_Exit(124);
            }
        }
    }

    const std::chrono::seconds m_limit;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::string m_test;
    std::chrono::steady_clock::time_point m_deadline;
    bool m_running = false;
    bool m_quit = false;
    std::thread m_watcher; // last: starts once the rest is made
};

} // namespace testsupport
