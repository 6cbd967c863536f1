#pragma once

#include <QObject>

// The model service: model files, downloads with progress, loading and unloading.
// (Skeleton: filled in with the model service.)
class WhisperManager : public QObject {
    Q_OBJECT
public:
    explicit WhisperManager(QObject* parent = nullptr);
};
