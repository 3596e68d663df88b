# cmake -DSRC=assets -DDST=build/x/assets -P tools/copy-assets.cmake
# Copies the hand-written content into a build's asset tree, leaving out what the game does not
# ship: the level editor's drafts and play-tests and the temporary files of an interrupted save.
# What an earlier copy put there of those goes too, so no shipped tree (the desktop build's, the
# browser site packed from it) carries them.
foreach(unshipped gameLevel/drafts gameLevel/playtests)
  file(REMOVE_RECURSE ${DST}/${unshipped})
endforeach()
file(GLOB_RECURSE stale LIST_DIRECTORIES false ${DST}/gameLevel/.*)
if(stale)
  file(REMOVE ${stale})
endif()
file(COPY ${SRC}/ DESTINATION ${DST}
  PATTERN ".*" EXCLUDE
  REGEX "/gameLevel/(drafts|playtests)$" EXCLUDE)
