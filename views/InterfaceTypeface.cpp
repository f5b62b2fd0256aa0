#include "views/InterfaceTypeface.h"

namespace zendrel
{
bool useInterfaceTypeface (juce::LookAndFeel& lookAndFeel)
{
    if (! juce::Font::findAllTypefaceNames().contains (interfaceTypefaceName))
        return false;
    // Clears the typeface cache too, so texts drawn before this call are not left in another face.
    lookAndFeel.setDefaultSansSerifTypefaceName (interfaceTypefaceName);
    return true;
}
} // namespace zendrel
