#pragma once

#include "platform/AppResources.h"
#include "platform/Bundle.h"

#include <QString>

// Points the main bundle at the build tree, whose resources are the project's own.
inline void useBuildTreeBundle()
{
    platform::Bundle::setMainBundleRoot(QStringLiteral(TARMELO_BUILD_BUNDLE_ROOT));
    platform::AppResources::shared().resetForTesting();
}
