#pragma once

#include <QString>

// The role name ("AXTextField", ...) for an AT-SPI role, given by its untranslated name
// (atspi_role_get_name: "text", "entry", ...). multiLine is the element's multi-line state.
QString roleNameForAtspiRole(const QString& atspiRoleName, bool multiLine);
