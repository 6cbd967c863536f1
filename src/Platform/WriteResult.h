#pragma once

// What a write into another application's element did, as far as that application answered.
enum class WriteResult {
    // The element took it (perhaps formatted or cut, as the field does with what it is given).
    taken,
    // The application answered, and the element did not change.
    refused,
    // No answer came (the application is busy or hung): the write may still be carried out.
    unanswered,
};
