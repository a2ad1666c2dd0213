#pragma once
// Tells when the device requests issued by a piece of work have all been
// answered. While a Scope is open on a thread, every request filed there
// holds the scope's token until its callbacks have run (answered, failed,
// timed out) or the device has gone with it; the token's deleter therefore
// runs once the last of those requests has ended. The deleter may run on any
// thread.
//
//   auto token = QOVARequestWatch::makeToken([] { /* all answered */ });
//   {
//       QOVARequestWatch::Scope scope(token);
//       page->handleDisplayViewEvent();   // sends the page's reads
//   }
//   const bool waiting = token.use_count() > 1;
//   token.reset();   // the deleter runs now when nothing is waiting
//
// Work put off to later (a timer spacing a page's reads) keeps the scope it
// was scheduled under with deferred(): until it has run, or been dropped
// unrun, the token is held, and the requests it files then hold it too.
//
//   QTimer::singleShot(ms, page, QOVARequestWatch::deferred([page] { page->readTheRest(); }));

#include "platform/ThreadHop.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <utility>

class QOVARequestWatch {
public:
    using Token = std::shared_ptr<void>;

    static Token makeToken(std::function<void()> whenDone)
    {
        return Token(static_cast<void *>(nullptr), [done = std::move(whenDone)](void *) {
            if (done)
                done();
        });
    }

    // The same, with whenDone run later on the main thread and only while
    // context still exists.
    static Token makeMainThreadToken(QObject *context, std::function<void()> whenDone)
    {
        QPointer<QObject> guard(context);
        return makeToken([guard, done = std::move(whenDone)] {
            platform::postToMain([guard, done] {
                if (guard && done)
                    done();
            });
        });
    }

    // The token requests filed on this thread now take (none outside a scope).
    static Token current() { return slot(); }

    class Scope {
    public:
        explicit Scope(Token token) : m_saved(std::exchange(slot(), std::move(token))) {}
        ~Scope() { slot() = std::move(m_saved); }
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;

    private:
        Token m_saved;
    };

    // work, to be run later, run in the scope open now (if any): it holds
    // the current token until it has run or is destroyed unrun.
    static std::function<void()> deferred(std::function<void()> work)
    {
        return [token = current(), work = std::move(work)] {
            const Scope scope(token);
            if (work)
                work();
        };
    }

private:
    static Token &slot()
    {
        thread_local Token token;
        return token;
    }
};
