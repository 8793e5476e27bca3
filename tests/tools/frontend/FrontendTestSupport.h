#pragma once

#include "AcdDefinition.h"
#include "ToolsTree.h"

#include <QString>

#include <gtest/gtest.h>

#include <memory>

namespace quarrow {

// The tools tree the build assembled.
inline ToolsTree builtTree()
{
    return ToolsTree(QStringLiteral(TARMELO_QUARROW_TREE));
}

// The definition of a program, read as the front-end reads it; a failure fails the test.
inline std::unique_ptr<AcdDefinition> definitionOf(const QString &program)
{
    QString error;
    std::optional<AcdDefinition> definition = AcdDefinition::read(builtTree(), program, &error);
    EXPECT_TRUE(definition.has_value()) << program.toStdString() << ": " << error.toStdString();
    return definition ? std::make_unique<AcdDefinition>(*definition) : nullptr;
}

} // namespace quarrow
