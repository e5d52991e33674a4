# The floors of the house: what each area of src/ and each program may see as
# its include folders, from the bottom up. A row names the areas whose headers
# the target may include, itself among them; it sees the public headers
# (include/lodrin4) of each area it names, and all of them where it names
# "public". Every area and every program has a row: one added to the build
# needs its row here before the check passes.

# Lodrin4, its library and its programs.
set(sees_platform platform)
set(sees_dbengine dbengine platform)
set(sees_platform_qt platform_qt platform)
set(sees_trace trace platform)
set(sees_trace_qt trace_qt platform_qt trace platform)
set(sees_components components trace platform)
set(sees_dbconv dbconv dbengine trace platform)
set(sees_dbconv_reader dbconv_reader dbconv dbengine trace platform)
set(sees_constants constants trace platform)
set(sees_suite suite constants trace dbengine platform)
set(sees_suite_qt suite_qt platform_qt platform)
set(sees_installer installer suite constants trace dbengine components platform)
# Programs and the window module: Lodrin4 and the library's clients see the
# library's public headers alone.
set(sees_Lodrin4 public)
set(sees_lodrin4-example public)
set(sees_lodrin4-typelib public platform)
set(sees_Kv4_1dbc dbconv dbengine trace platform)
set(sees_lodrin4-jetreader dbconv_reader dbconv dbengine trace platform)
set(sees_lodrin4-qt platform_qt suite_qt trace_qt trace platform)
set(sees_bmp2jpg)
# The build's maker of the help texts and man pages reads the README alone;
# what it makes (shipped_docs) compiles nothing.
set(sees_readme_docs)
set(sees_readme-docs)
set(sees_shipped_docs)
# The sample maker is made of the tests' fixture builders.
set(sees_make-samples checker_start checker_technisch checker_inhalt checker_veravuv checker_protokoll
    checker_lauf checker_basis checker_fenster dbengine platform)
set(lodrin4_rows platform dbengine platform_qt trace trace_qt components dbconv dbconv_reader
    constants suite suite_qt installer
    Lodrin4 lodrin4-example lodrin4-typelib Kv4_1dbc lodrin4-jetreader lodrin4-qt bmp2jpg make-samples
    readme_docs readme-docs shipped_docs)

# ORVALIS: shares no code with Lodrin4; each floor sees only the floors below
# it and the platform layers.
set(sees_checker_basis checker_basis platform)
set(sees_checker_fenster checker_fenster platform)
set(sees_checker_lauf checker_lauf checker_basis checker_fenster platform)
set(sees_checker_technisch checker_technisch checker_lauf checker_basis checker_fenster platform)
set(sees_checker_inhalt checker_inhalt checker_lauf checker_basis checker_fenster platform)
set(sees_checker_veravuv checker_veravuv checker_lauf checker_basis checker_fenster platform)
set(sees_checker_protokoll checker_protokoll checker_lauf checker_basis checker_fenster platform)
set(sees_checker_start checker_start checker_technisch checker_inhalt checker_veravuv checker_protokoll
    checker_lauf checker_basis checker_fenster platform)
set(sees_checker_qt checker_qt checker_fenster platform_qt platform)
set(sees_ORVALIS ${sees_checker_start})
set(sees_ORVALIS-qt checker_qt checker_fenster platform_qt platform)
set(orvalis_rows checker_basis checker_fenster checker_lauf checker_technisch checker_inhalt
    checker_veravuv checker_protokoll checker_start checker_qt ORVALIS ORVALIS-qt)
