# Tests that take far longer than the rest (two 25 MiB uploads through the
# sanitised service; seeding the whole demo several times). A parallel ctest
# starts higher costs first, so these do not run alone at the end.
set_tests_properties(Uploads.SizeLimitCountsDecodedBytes PROPERTIES COST 60)
set_tests_properties(DemoSeed.SecondRunChangesNothing DemoSeed.RenderingShowcaseIsAddedOnceWithFilesTheCdnServes
  DemoSeedMessages.HistoryChannelIsLargeOrderedAndSeededOnce DemoSeedMessages.ChannelsWithMessagesAreLeftAlone
  PROPERTIES COST 30)
