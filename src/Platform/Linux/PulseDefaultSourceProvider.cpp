#include "PulseDefaultSourceProvider.h"

#include <QDeadlineTimer>

#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/mainloop.h>
#include <pulse/operation.h>

#include <climits>

namespace {
// One question to the server, driven by a private main loop on the calling thread.
struct ServerInfoQuery {
    pa_operation* operation = nullptr;
    bool finished = false;
    std::optional<QString> defaultSource;

    static void onServerInfo(pa_context*, const pa_server_info* info, void* data)
    {
        auto* query = static_cast<ServerInfoQuery*>(data);
        if (info && info->default_source_name && *info->default_source_name)
            query->defaultSource = QString::fromUtf8(info->default_source_name);
        query->finished = true;
    }

    static void onStateChanged(pa_context* context, void* data)
    {
        auto* query = static_cast<ServerInfoQuery*>(data);
        switch (pa_context_get_state(context)) {
        case PA_CONTEXT_READY:
            if (!query->operation)
                query->operation = pa_context_get_server_info(context, &ServerInfoQuery::onServerInfo, query);
            if (!query->operation)
                query->finished = true;
            break;
        case PA_CONTEXT_FAILED:
        case PA_CONTEXT_TERMINATED:
            query->finished = true;
            break;
        default:
            break;
        }
    }
};
} // namespace

PulseDefaultSourceProvider::PulseDefaultSourceProvider(std::chrono::milliseconds timeout)
    : m_timeout(timeout)
{
}

std::optional<QString> PulseDefaultSourceProvider::defaultSourceName()
{
    pa_mainloop* loop = pa_mainloop_new();
    if (!loop)
        return std::nullopt;
    pa_context* context = pa_context_new(pa_mainloop_get_api(loop), "Parlova");
    if (!context) {
        pa_mainloop_free(loop);
        return std::nullopt;
    }

    ServerInfoQuery query;
    pa_context_set_state_callback(context, &ServerInfoQuery::onStateChanged, &query);
    if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        query.finished = true;

    const QDeadlineTimer deadline(m_timeout);
    while (!query.finished) {
        const qint64 remainingMs = deadline.remainingTime();
        if (remainingMs <= 0)
            break;
        const int timeoutUs = int(qMin<qint64>(remainingMs * 1000, INT_MAX));
        if (pa_mainloop_prepare(loop, timeoutUs) < 0 || pa_mainloop_poll(loop) < 0 || pa_mainloop_dispatch(loop) < 0)
            break;
    }

    // Nothing may call back into the query once this returns.
    if (query.operation) {
        if (pa_operation_get_state(query.operation) == PA_OPERATION_RUNNING)
            pa_operation_cancel(query.operation);
        pa_operation_unref(query.operation);
    }
    pa_context_set_state_callback(context, nullptr, nullptr);
    pa_context_disconnect(context);
    pa_context_unref(context);
    pa_mainloop_free(loop);
    return query.finished ? query.defaultSource : std::nullopt;
}
