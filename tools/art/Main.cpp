#include <juce_gui_basics/juce_gui_basics.h>

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI gui;
    if (argc < 2)
        return 2;
    juce::File out (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    out.createDirectory();
    struct Spec
    {
        const char* name;
        int w, h;
    };
    const Spec specs[] = { { "banner", 342, 108 },       { "settings", 46, 108 },      { "Background", 2560, 700 },
                           { "About", 2560, 700 },       { "KnobTubeType", 172, 516 }, { "KnobBias", 172, 344 },
                           { "KnobMix", 172, 17372 },    { "KnobBass", 172, 17372 },   { "KnobMid", 172, 17372 },
                           { "KnobTreble", 172, 17372 }, { "KnobInput", 142, 14342 },  { "KnobOutput", 142, 14342 },
                           { "SwitchPower", 88, 176 },   { "SwitchInOut", 88, 176 },   { "SwitchLineMic", 88, 176 },
                           { "VUNeedle", 246, 15756 } };
    for (auto& s : specs)
    {
        juce::Image img (juce::Image::ARGB, s.w, s.h, true);
        juce::Graphics g (img);
        g.fillAll (juce::Colour (0xff303030));
        juce::File f = out.getChildFile (juce::String (s.name) + ".png");
        f.deleteFile();
        juce::FileOutputStream os (f);
        juce::PNGImageFormat().writeImageToStream (img, os);
    }
    return 0;
}
