#pragma once

#include "model/QMSequence.h"
#include "model/QMSequenceArray.h"
#include "model/QMSublocation.h"

#include <memory>

// One high-scoring segment pair of a BLAST hit: the aligned parts of the query and of the
// hit sequence (gaps included), where they lie, and their scores.
class QMBLASTHitSegment
{
public:
    // Where the segment lies on the query and on the hit; none when the script gave no
    // location.
    const QMSublocationPtr &qLocation() const { return m_qLocation; }
    void setQLocation(QMSublocationPtr location) { m_qLocation = std::move(location); }
    const QMSublocationPtr &hLocation() const { return m_hLocation; }
    void setHLocation(QMSublocationPtr location) { m_hLocation = std::move(location); }
    const QMSequencePtr &qSequence() const { return m_qSequence; }
    void setQSequence(QMSequencePtr sequence) { m_qSequence = std::move(sequence); }
    const QMSequencePtr &hSequence() const { return m_hSequence; }
    void setHSequence(QMSequencePtr sequence) { m_hSequence = std::move(sequence); }
    qint32 rawScore() const { return m_rawScore; }
    void setRawScore(qint32 score) { m_rawScore = score; }
    float bitScore() const { return m_bitScore; }
    void setBitScore(float score) { m_bitScore = score; }
    double eValue() const { return m_eValue; }
    void setEValue(double value) { m_eValue = value; }

    // The query part, then the hit part.
    QMSequenceArrayPtr alignment() const;
    // The longer part's length.
    quint32 length() const;
    // Columns at which both parts hold the same residue, ignoring case; gaps never count.
    quint32 identity() const;
    // By bit score, ascending: -1, 0 or 1.
    int compareScore(const QMBLASTHitSegment &other) const;

private:
    QMSublocationPtr m_qLocation;
    QMSublocationPtr m_hLocation;
    QMSequencePtr m_qSequence;
    QMSequencePtr m_hSequence;
    qint32 m_rawScore = 0;
    float m_bitScore = 0;
    double m_eValue = 0;
};
