#pragma once

#include <QFuture>

#include <optional>

// Waits for the future and gives the code of the Error it failed with; none when it succeeded.
template <typename Error>
std::optional<typename Error::Code> failureCode(QFuture<void> future)
{
    try {
        future.waitForFinished();
    } catch (const Error& error) {
        return error.code();
    }
    return std::nullopt;
}
